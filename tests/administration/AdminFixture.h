#pragma once

// A test database for the users-and-settings screens: the schema plus the rows a test asks
// for, opened through the program's own Cliente and the program-wide state that the screens
// read (oCliente, oIdioma, the current user), with every message box recorded.
#include "administration/Passwords.h"
#include "db/Cliente.h"
#include "core/ProgramState.h"
#include "db/SettingsFile.h"
#include "support/FixtureDatabase.h"
#include "localisation/CIdioma.h"
#include "localisation/RecordingPresenter.h"

#include <QDate>
#include <QDir>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

struct AdminFixture
{
    QTemporaryDir dir;
    QString path;
    Cliente cliente;
    CIdioma idioma;
    RecordingPresenter messages;

    explicit AdminFixture(int language = 0)
    {
        ResetProgramState();
        path = dir.filePath(QStringLiteral("Pulsoria.MDB"));
        FixtureDatabase::createSchemaDatabase(path);
        QDir(dir.path()).mkpath(QStringLiteral("installed"));
        QDir(dir.path()).mkpath(QStringLiteral("user"));
        SettingsFile::setFolders(dir.filePath(QStringLiteral("installed")),
                                 dir.filePath(QStringLiteral("user")));
        cliente.Iniciar();
        cliente.ObrirBD(path);
        idioma.setIdioma(language);
        oCliente = &cliente;
        oIdioma = &idioma;
        cRutaBD = path;
        cVersion = QStringLiteral("6.0");
        nAlumnoActual = -1;
        lProfesor = false;
    }

    ~AdminFixture()
    {
        ResetProgramState();
        SettingsFile::setFolders(QString(), QString());
    }

    int exec(const QString& sql, const QVariantList& values = {})
    {
        return cliente.Execute(sql, values);
    }

    QVariant value(const QString& sql, const QVariantList& values = {})
    {
        Recordset rs = cliente.ObrirRecordset(sql, values);
        return rs.Eof() ? QVariant() : rs.Fields(0).Value();
    }

    // A stored password, hashed once per test program (each hash is slow by design).
    static QString hashOf(const QString& password)
    {
        static QHash<QString, QString> hashes;
        auto it = hashes.find(password);
        if (it == hashes.end())
            it = hashes.insert(password, Passwords::Hash(password));
        return *it;
    }

    void addConfig(const QString& teacherPassword, bool disket = false)
    {
        exec(QStringLiteral("INSERT INTO CONFIG (Nombre, Clave, PENALIZA, COEFERROR, disket) "
                            "VALUES (?, ?, 1, 0, ?)"),
             {QStringLiteral("Academia Sol "), hashOf(teacherPassword), disket ? 1 : 0});
    }

    void addClass(int clase, const QString& name)
    {
        exec(QStringLiteral("INSERT INTO CLASES (Clase, Nombre) VALUES (?, ?)"), {clase, name});
    }

    void addStudent(int code, const QString& name, const QString& password, const QVariant& clase)
    {
        exec(QStringLiteral("INSERT INTO ALUMNOS (CODIGO, Nombre, Clave, Clase) VALUES (?, ?, ?, ?)"),
             {code, name, hashOf(password), clase});
    }
};
