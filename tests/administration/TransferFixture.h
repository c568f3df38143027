#pragma once

// A student with results in the admin fixture, the school's transfer key, and volumes made of
// temporary folders.
#include "AdminFixture.h"
#include "administration/TransferKey.h"
#include "administration/TransferOrigin.h"
#include "administration/TransferRetry.h"
#include "administration/Volumes.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// What a file holds, to tell it was not touched (empty when it cannot be read).
inline QByteArray hashOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                                          : QByteArray();
}

// The files of a volume's folder, hidden ones too, by name.
inline QStringList filesOf(const QString& root)
{
    return QDir(root).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

struct TransferFixture : AdminFixture
{
    QTemporaryDir media;
    FolderVolumes volumes;

    // A school's key as the settings store it (deriving one takes a second; the tests of the
    // derivation do that).
    static QByteArray schoolKey(char which = 'A') { return QByteArray(32, which); }

    explicit TransferFixture(int language = 0, const QByteArray& key = schoolKey()) : AdminFixture(language)
    {
        TransferRetry::setDelays(20, 20);
        TransferOrigin::Clear();
        addConfig(QStringLiteral("GUARDIANES"));
        if (!key.isEmpty())
            TransferKey::Store(cliente, key);
    }
    ~TransferFixture() { TransferRetry::setDelays(0, 0); }

    // A volume: a folder under the temporary media folder, listed by the double.
    QString mount(const QString& name, const QString& label = QString())
    {
        const QString root = media.filePath(name);
        QDir().mkpath(root);
        volumes.folders.append({label, root});
        return root;
    }

    void addResults(int code, int exercises = 3)
    {
        for (int e = 1; e <= exercises; ++e) {
            exec(QStringLiteral("INSERT INTO EJER_ALUM (fecha, Alumno, Curso, Leccion, Ejercicio, Texto, tiempo, PPM, "
                                "PPM_NETAS, Errores, Coef) VALUES (?, ?, 1, 2, ?, ?, '00:01:30', 150, 98.5, 2, 0.75)"),
                 {QStringLiteral("2026-11-0%1").arg(e), code, e, QStringLiteral("asdf jklñ %1").arg(e)});
            exec(QStringLiteral("INSERT INTO EJER_LETRAS (Alumno, Curso, Leccion, Ejercicio, LETRA, Errores) "
                                "VALUES (?, 1, 2, ?, 'ñ', 1)"),
                 {code, e});
        }
    }

    int count(const QString& table, int code)
    {
        const QString column = table == QLatin1String("ALUMNOS") ? QStringLiteral("CODIGO") : QStringLiteral("Alumno");
        // table and column are the test's own constants.
        return value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2=?").arg(table, column), {code}).toInt();
    }

    // Runs raw SQL on the database file outside Cliente (triggers that inject a failure).
    void raw(const QString& sql) { FixtureDatabase::queryRow(path, sql); }
};
