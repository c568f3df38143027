#pragma once

// A database of the previous version (5.0) for the import tests, made here as an SQLite file with
// Access-like declared types: its own column lists (a column this version lacks, columns it lacks),
// date-times for times and dates, yes/no columns, clear passwords. The same tables and rows can be
// written as the Access (Jet 4) file the previous version kept.

#include "support/JetFile.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace PreviousVersionSource {

inline void run(const QString& path, const QStringList& statements)
{
    const QString name = QStringLiteral("source-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open())
            throw std::runtime_error("cannot create " + path.toStdString());
        for (const QString& sql : statements) {
            QSqlQuery query(db);
            if (!query.exec(sql))
                throw std::runtime_error((sql + QStringLiteral(": ") + query.lastError().text()).toStdString());
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

inline const QStringList& tables()
{
    static const QStringList statements = {
        "CREATE TABLE Alumnos (CODIGO COUNTER, Nombre TEXT, Clave TEXT, Clase INTEGER, Fecha_Alta DATETIME, "
        "Acc_Apren YESNO, Observaciones TEXT, foto LONGBINARY)",
        "CREATE TABLE Aulas (Aula INTEGER, Nombre TEXT)",
        "CREATE TABLE Clases (Clase INTEGER, Nombre TEXT)",
        "CREATE TABLE Config (Nombre TEXT, Clave TEXT, tiempo DATETIME, tie_bd DATETIME, col_men INTEGER, "
        "copia TEXT, BLOQUEO YESNO, disket YESNO)",
        "CREATE TABLE Cursos (Curso INTEGER, Nombre TEXT, tipo INTEGER)",
        "CREATE TABLE EditorTexte (Codi COUNTER, Alumno INTEGER, Comentari TEXT, Texte MEMO)",
        "CREATE TABLE Ejer_alum (fecha DATETIME, Alumno INTEGER, Curso INTEGER, Leccion INTEGER, "
        "Ejercicio INTEGER, tiempo DATETIME, PPM INTEGER, Errores DOUBLE)",
        "CREATE TABLE Ejer_Letras (Alumno INTEGER, Curso INTEGER, Leccion INTEGER, Ejercicio INTEGER, "
        "LETRA TEXT, Errores DOUBLE)",
        "CREATE TABLE Ejercicios (Curso INTEGER, Leccion INTEGER, Ejercicio INTEGER, Comentario TEXT, "
        "Texto MEMO, tiempo DATETIME, Velocidad DOUBLE)",
        "CREATE TABLE Intranet (CODIGO COUNTER, EMISOR INTEGER, Receptor INTEGER, fecha DATETIME, Texto MEMO, "
        "LEIDO YESNO)",
        "CREATE TABLE Lecciones (Curso INTEGER, codigo INTEGER, Nombre TEXT)",
        "CREATE TABLE Pulsoria (WEB TEXT, ftp TEXT, EXE INTEGER)",
        "CREATE TABLE PControl (Codi INTEGER, Alumno INTEGER, Linea INTEGER, Comentari TEXT, Texte MEMO)",
    };
    return statements;
}

// The rows: five students (one name twice in another case, a Null password), a built-in course
// that must not come over, two own courses, two settings rows.
inline const QStringList& rows()
{
    static const QStringList statements = {
        "INSERT INTO Alumnos VALUES (7, ' ana puig ', 'secreto', 1, '2004-09-15 00:00:00', 1, 'nota', x'00ff')",
        "INSERT INTO Alumnos VALUES (8, 'Joan d''Arc', NULL, 1, NULL, NULL, NULL, NULL)",
        "INSERT INTO Alumnos VALUES (9, 'JOAN D''ARC', 'b', 1, NULL, 0, NULL, NULL)",
        "INSERT INTO Alumnos VALUES (10, 'Pere', 'c', 2, NULL, 0, NULL, NULL)",
        "INSERT INTO Alumnos VALUES (1, 'Marc', 'd', 2, NULL, 0, NULL, NULL)",
        "INSERT INTO Aulas VALUES (1, 'Aula 1')",
        "INSERT INTO Clases VALUES (1, 'Primero B'), (2, 'Segundo')",
        "INSERT INTO Config VALUES ('Escuela Vieja', 'maestro', '1899-12-30 00:10:00', '1899-12-30 00:02:00', 255, "
        "'', 1, 0)",
        "INSERT INTO Config VALUES ('Segunda fila', 'otra', NULL, NULL, 0, '', 0, 0)",
        "INSERT INTO Cursos VALUES (3, 'Viejo integrado', 3), (5, 'Propio', 1), (6, 'Otro', 2)",
        "INSERT INTO EditorTexte VALUES (4, 7, 'carta', '{\\rtf1 Hola}')",
        "INSERT INTO Ejer_alum VALUES ('2005-03-04 00:00:00', 7, 5, 1, 1, '1899-12-30 00:01:30', 120, 2.5)",
        "INSERT INTO Ejer_Letras VALUES (7, 5, 1, 1, 'a', 2)",
        "INSERT INTO Ejercicios VALUES (3, 1, 1, 'viejo', 'no', '1899-12-30 00:01:00', 0)",
        "INSERT INTO Ejercicios VALUES (5, 1, 1, 'Saludo', 'Hola mundo', '1899-12-30 00:01:30', 1.5)",
        "INSERT INTO Ejercicios VALUES (6, 2, 3, 'Largo', 'abc', '1899-12-31 01:00:00', NULL)",
        "INSERT INTO Intranet VALUES (3, -1, 7, '2005-03-04 10:11:12', 'Hola', 1)",
        "INSERT INTO Lecciones VALUES (3, 1, 'vieja'), (5, 1, 'Primera'), (6, 2, 'Segunda')",
        "INSERT INTO Pulsoria VALUES ('www.example.org', NULL, 0)",
        "INSERT INTO PControl VALUES (1, 7, 1, 'control', '{\\rtf1 texto}')",
    };
    return statements;
}

// The whole source; `without` names tables left out.
inline QString create(const QString& path, const QStringList& without = {})
{
    QStringList statements;
    for (const QString& sql : tables() + rows()) {
        const QString table = sql.section(QLatin1Char(' '), 2, 2);
        if (!without.contains(table, Qt::CaseInsensitive))
            statements << sql;
    }
    run(path, statements);
    return path;
}

// The tables and rows of the SQLite source at `path` as Access holds them: its declared types as
// Access's, its date-times as Access's day numbers.
inline QList<JetFile::Table> accessTables(const QString& path)
{
    static const QList<QPair<QString, JetFile::Type>> types{
        {"COUNTER", JetFile::Type::Long}, {"INTEGER", JetFile::Type::Long},  {"TEXT", JetFile::Type::Text},
        {"MEMO", JetFile::Type::Memo},    {"DATETIME", JetFile::Type::DateTime}, {"YESNO", JetFile::Type::YesNo},
        {"DOUBLE", JetFile::Type::Double}, {"LONGBINARY", JetFile::Type::Ole},
    };
    QList<JetFile::Table> tables;
    const QString name = QStringLiteral("access-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open())
            throw std::runtime_error("cannot open " + path.toStdString());
        QSqlQuery names(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' ORDER BY rowid"), db);
        while (names.next())
            tables.append({names.value(0).toString(), {}, {}});
        for (JetFile::Table& table : tables) {
            // The names are the fixture's own tables.
            QSqlQuery columns(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table.name), db);
            while (columns.next()) {
                const QString declared = columns.value(2).toString().toUpper();
                auto type = std::find_if(types.begin(), types.end(), [&](const auto& t) { return t.first == declared; });
                if (type == types.end())
                    throw std::runtime_error("no Access type for " + declared.toStdString());
                table.columns.append({columns.value(1).toString(), type->second});
            }
            QSqlQuery rows(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table.name), db);
            while (rows.next()) {
                QVariantList values;
                for (int i = 0; i < table.columns.size(); ++i) {
                    const QVariant value = rows.value(i);
                    if (table.columns[i].type == JetFile::Type::DateTime && !value.isNull())
                        values.append(QDateTime::fromString(value.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss")));
                    else
                        values.append(value);
                }
                table.rows.append(values);
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return tables;
}

// The source as an Access file at `path` (the SQLite one made beside it, then removed); `adjust`
// may change its tables before they are written. Gives the file written, with its pages.
inline JetFile::File createAccess(const QString& path, const QStringList& without = {},
                                  const std::function<void(QList<JetFile::Table>&)>& adjust = {})
{
    const QString sqlite = path + QStringLiteral(".sqlite");
    create(sqlite, without);
    QList<JetFile::Table> tables = accessTables(sqlite);
    QFile::remove(sqlite);
    if (adjust)
        adjust(tables);
    JetFile::File file = JetFile::write(tables);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(file.bytes) != file.bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
    return file;
}

} // namespace PreviousVersionSource
