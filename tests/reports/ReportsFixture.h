#pragma once

// The fixture database opened through the program's own Cliente, with the program-wide state
// the listings read and every message box recorded; files go to the test-mode documents folder.
#include "core/ProgramState.h"
#include "support/FixtureDatabase.h"
#include "db/Cliente.h"
#include "db/Recordset.h"
#include "localisation/CIdioma.h"
#include "localisation/RecordingPresenter.h"
#include "reports/ImpInforme.h"
#include "reports/ListingScreen.h"
#include "reports/OutputFiles.h"

#include "widgets/TxtBoxDB.h"

#include <QDir>
#include <QPushButton>
#include <QRadioButton>
#include <QFile>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

struct ReportsFixture
{
    QTemporaryDir dir;
    QString path;
    Cliente cliente;
    CIdioma idioma;
    RecordingPresenter messages;

    explicit ReportsFixture(int language = 0)
    {
        QStandardPaths::setTestModeEnabled(true);
        ResetProgramState();
        path = dir.filePath(QStringLiteral("Pulsoria.MDB"));
        FixtureDatabase::createFixtureDatabase(path);
        cliente.Iniciar();
        cliente.ObrirBD(path);
        idioma.setIdioma(language);
        oCliente = &cliente;
        oIdioma = &idioma;
    }

    ~ReportsFixture()
    {
        ListingScreen::setDialogHook({});
        ResetProgramState();
    }

    int exec(const QString& sql, const QVariantList& values = {}) { return cliente.Execute(sql, values); }
};

// The grid's rows 1..n as "cell|cell|cell" texts.
inline QStringList gridRows(QTableWidget* grid, int rows)
{
    QStringList result;
    for (int r = 1; r <= rows && r < grid->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < grid->columnCount(); ++c)
            cells.append(grid->item(r, c) ? grid->item(r, c)->text() : QString());
        result.append(cells.join(QLatin1Char('|')));
    }
    return result;
}

// Every record of a recordset as "field|field|field" texts.
inline QStringList recordRows(Recordset& records)
{
    QStringList result;
    if (records.RecordCount() == 0)
        return result;
    records.MoveFirst();
    while (!records.Eof()) {
        QStringList cells;
        for (int i = 0; i < records.FieldCount(); ++i)
            cells.append(records.Fields(i).toString());
        result.append(cells.join(QLatin1Char('|')));
        records.MoveNext();
    }
    return result;
}

inline QString readText(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Runs the output dialog of a listing's print button: chooses `option`, types `fileName` in its
// box (when given) and presses "&Imprimir" once.
inline void printThroughDialog(ListingScreen& listing, int option, const QString& fileName)
{
    ListingScreen::setDialogHook([option, fileName](ImpInforme& dialog) {
        dialog.Option1[option]->click();
        if (option >= 2)
            dialog.txtFile[option - 2]->setText(fileName);
        dialog.cmdImprimir->click();
    });
    listing.cmdImprimir_Click();
    ListingScreen::setDialogHook({});
}
