/*
 * Counts the characters of a text, stores the counts under a key made from course, lesson and
 * exercise, and finds exercises by character. Both writers take the same rows and try an update
 * before an insert, inside one transaction. The overloads without a connection use oCliente, which
 * must be set before they are called.
 */
#include "core/LetterIndex.h"

#include "db/Cliente.h"
#include "core/ProgramState.h"
#include "db/Transaction.h"
#include "keyboard/Cp1252.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <array>
#include <stdexcept>

namespace {

constexpr int firstIndexedCode = 33; // after the blank

const QString updateCount =
    QStringLiteral("UPDATE indletras SET cantidad=? WHERE curlecejer=? AND LETRA=?");
const QString insertCount =
    QStringLiteral("INSERT INTO indletras (curlecejer, LETRA, cantidad) VALUES (?,?,?)");

// Binds by position, so the values must follow the order of the question marks, which differs
// between the two statements. A refused statement becomes an exception, which takes the caller to
// its rollback.
void runOrThrow(QSqlQuery& query, const QVariantList& values)
{
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values.at(i));
    if (!query.exec())
        throw std::runtime_error(query.lastError().text().toStdString());
}

} // namespace

QList<std::pair<QString, int>> letterIndexRows(const QString& text)
{
    std::array<int, 256> counts{};
    for (const QChar c : text) {
        // Lower-casing before the count puts "A" and "a" in one row: "Casa" gives a 2, c 1, s 1.
        const int code = cp1252Code(c.toLower());
        if (code >= firstIndexedCode)
            ++counts[static_cast<std::size_t>(code)];
    }
    QList<std::pair<QString, int>> rows;
    for (int code = firstIndexedCode; code < 256; ++code)
        if (counts[static_cast<std::size_t>(code)] > 0)
            rows.append({QString(cp1252Char(code)), counts[static_cast<std::size_t>(code)]});
    return rows;
}

int letterIndexKey(int course, int lesson, int exercise)
{
    // Course 3, lesson 12, exercise 5 gives 5 + (12 + 300) * 100 = 31205. Lesson and exercise must
    // stay below 100 for the key to be unique: lesson 1 with exercise 100 and lesson 2 with
    // exercise 0 both give 200 in course 0.
    return exercise + (lesson + course * 100) * 100;
}

void Indexar_Lletres(Cliente& cliente, int course, int lesson, int exercise, const QString& text)
{
    const int key = letterIndexKey(course, lesson, exercise);
    Transaction transaction(cliente);
    for (const auto& [letter, count] : letterIndexRows(text))
        if (cliente.Execute(updateCount, {count, key, letter}) == 0)
            cliente.Execute(insertCount, {key, letter, count});
    transaction.Commit();
}

void Indexar_Lletres(QSqlDatabase& database, int course, int lesson, int exercise,
                     const QString& text)
{
    const int key = letterIndexKey(course, lesson, exercise);
    // Begun outside the try, so a transaction that never started is not rolled back.
    if (!database.transaction())
        throw std::runtime_error(database.lastError().text().toStdString());
    try {
        QSqlQuery update(database);
        QSqlQuery insert(database);
        update.prepare(updateCount);
        insert.prepare(insertCount);
        for (const auto& [letter, count] : letterIndexRows(text)) {
            runOrThrow(update, {count, key, letter});
            // No row changed means this exercise has no row for the character yet.
            if (update.numRowsAffected() == 0)
                runOrThrow(insert, {key, letter, count});
        }
        if (!database.commit())
            throw std::runtime_error(database.lastError().text().toStdString());
    } catch (...) {
        // Reached by a refused write and a refused commit alike; the first exception then goes on
        // to the caller.
        database.rollback();
        throw;
    }
}

int Exercicis_Lletra(Cliente& cliente, const QString& letter, NumberTable& list)
{
    Recordset rs = cliente.ObrirRecordset(
        QStringLiteral("SELECT CURLECEJER,CANTIDAD FROM indletras WHERE LETRA=? "
                       "ORDER BY CANTIDAD DESC"),
        {letter.toLower()});
    const int n = rs.RecordCount();
    if (n <= 0)
        return n;
    list.resize(n);
    for (int k = 1; !rs.Eof(); ++k, rs.MoveNext()) {
        list(k, 1) = rs.Fields(QStringLiteral("CURLECEJER")).toInt();
        list(k, 2) = rs.Fields(QStringLiteral("CANTIDAD")).toInt();
    }
    return n;
}

void Indexar_Lletres(int course, int lesson, int exercise, const QString& text)
{
    Indexar_Lletres(*oCliente, course, lesson, exercise, text);
}

int Exercicis_Lletra(const QString& letter, NumberTable& list)
{
    return Exercicis_Lletra(*oCliente, letter, list);
}
