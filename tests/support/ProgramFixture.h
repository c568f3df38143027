#pragma once

// The program as a screen finds it once a student is in: a fresh copy of the fixture database
// open in `cliente_` (the program's `oCliente`), the localisation object `idioma_` (`oIdioma`) in
// Spanish with keyboard 0, a student (1 unless set) logged in on a workstation that needs no
// system choice, the lock keys of `locks_` (all off) installed, and the message recorder
// `messages_` installed.
//
// A test class derives from it, calls openProgram() in init() after nothing else of the program
// and closeProgram() in cleanup() after dropping its screens: closing drops the recorder and the
// lock keys and leaves the program-wide state as a new program has it. Header-only: any test
// includes "support/ProgramFixture.h".

#include "core/LockKeys.h"
#include "core/ProgramState.h"
#include "support/FixtureDatabase.h"
#include "support/LockKeysDouble.h"
#include "db/Cliente.h"
#include "localisation/CIdioma.h"
#include "localisation/RecordingPresenter.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantList>

#include <memory>

// What a test asks of the program it opens.
struct ProgramSetup
{
    int student = 1;
    // SQL files of rows run on the database copy before it is opened.
    QStringList rowFiles;
    // Off for a test that installs a message presenter of its own.
    bool recordMessages = true;
};

class ProgramFixture
{
protected:
    void openProgram(const ProgramSetup& setup = {})
    {
        path_ = FixtureDatabase::createFixtureDatabase(dir_.filePath(QStringLiteral("Pulsoria.MDB")));
        if (!setup.rowFiles.isEmpty())
            FixtureDatabase::apply(path_, setup.rowFiles);
        cliente_ = std::make_unique<Cliente>();
        cliente_->Iniciar(0);
        cliente_->ObrirBD(path_);
        idioma_ = std::make_unique<CIdioma>();
        idioma_->setIdioma(0);
        idioma_->setTECLADO(0);
        oIdioma = idioma_.get();
        oCliente = cliente_.get();
        nAlumnoActual = setup.student;
        lWin2000 = true;
        nWinXP = 0;
        locks_ = LockKeysDouble();
        LockKeys::setInstance(&locks_);
        if (setup.recordMessages)
            messages_ = std::make_unique<RecordingPresenter>();
    }

    void closeProgram()
    {
        messages_.reset();
        LockKeys::setInstance(nullptr);
        ResetProgramState();
        if (cliente_)
            cliente_->TancarBD();
        cliente_.reset();
        idioma_.reset();
    }

    void execute(const QString& sql, const QVariantList& values = {}) { cliente_->Execute(sql, values); }
    // The first row of a query, read outside the program's Cliente.
    QVariantList row(const QString& sql, const QVariantList& values = {})
    {
        return FixtureDatabase::queryRow(path_, sql, values);
    }

    QTemporaryDir dir_;
    QString path_;
    std::unique_ptr<Cliente> cliente_;
    std::unique_ptr<CIdioma> idioma_;
    LockKeysDouble locks_;
    std::unique_ptr<RecordingPresenter> messages_;
};
