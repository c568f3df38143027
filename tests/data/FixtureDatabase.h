#pragma once

// Builds test databases from the program's own schema file, so every test works on the same
// tables the shipped databases have. Header-only: any test includes "data/FixtureDatabase.h".

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <stdexcept>

namespace FixtureDatabase {

inline QString schemaFile()
{
    return QStringLiteral(PULSORIA_SOURCE_DIR "/data/schema/pulsoria.sql");
}

inline QString fixtureRowsFile()
{
    return QStringLiteral(PULSORIA_SOURCE_DIR "/tests/data/fixture.sql");
}

// The statements of an SQL file: "--" comments dropped, split at the ";" that end statements.
inline QStringList statementsOf(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw std::runtime_error("cannot read " + file.toStdString());
    QStringList statements;
    QString current;
    bool inString = false;
    const QString text = QString::fromUtf8(f.readAll());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!inString && c == QLatin1Char('-') && i + 1 < text.size() && text[i + 1] == QLatin1Char('-')) {
            while (i < text.size() && text[i] != QLatin1Char('\n'))
                ++i;
            current += QLatin1Char('\n');
            continue;
        }
        if (c == QLatin1Char('\''))
            inString = !inString;
        if (!inString && c == QLatin1Char(';')) {
            if (!current.trimmed().isEmpty())
                statements << current.trimmed();
            current.clear();
            continue;
        }
        current += c;
    }
    if (!current.trimmed().isEmpty())
        statements << current.trimmed();
    return statements;
}

// Runs SQL files on a database file (created when missing).
inline void apply(const QString& path, const QStringList& sqlFiles)
{
    const QString name = QStringLiteral("fixture-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open())
            throw std::runtime_error("cannot create " + path.toStdString());
        // Test files need no durability; skipping the disk flushes keeps the tests fast.
        QSqlQuery(db).exec(QStringLiteral("PRAGMA synchronous=OFF"));
        QSqlQuery(db).exec(QStringLiteral("PRAGMA journal_mode=MEMORY"));
        for (const QString& file : sqlFiles) {
            for (const QString& statement : statementsOf(file)) {
                QSqlQuery q(db);
                if (!q.exec(statement))
                    throw std::runtime_error((file + QStringLiteral(": ") + q.lastError().text()
                                              + QStringLiteral("\n") + statement)
                                                 .toStdString());
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// A database with every table and no rows.
inline QString createSchemaDatabase(const QString& path)
{
    QFile::remove(path);
    QDir().mkpath(QFileInfo(path).absolutePath());
    apply(path, {schemaFile()});
    return path;
}

// The small fixture: the schema plus the rows of tests/data/fixture.sql.
inline QString createFixtureDatabase(const QString& path)
{
    QFile::remove(path);
    QDir().mkpath(QFileInfo(path).absolutePath());
    apply(path, {schemaFile(), fixtureRowsFile()});
    return path;
}

// Runs one statement with bound values on a database file, outside the program's Cliente
// (to prepare odd cases such as NULL columns, or to check what was written).
inline QVariantList queryRow(const QString& path, const QString& sql, const QVariantList& values = {})
{
    const QString name = QStringLiteral("fixture-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QVariantList row;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open())
            throw std::runtime_error("cannot open " + path.toStdString());
        QSqlQuery q(db);
        q.prepare(sql);
        for (const QVariant& v : values)
            q.addBindValue(v);
        if (!q.exec())
            throw std::runtime_error(q.lastError().text().toStdString());
        if (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                row << q.value(i);
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return row;
}

} // namespace FixtureDatabase
