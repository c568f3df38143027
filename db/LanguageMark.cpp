/*
 * Derives a language's mark from a file name and keeps it in a table of the database. Reading
 * gives an empty string for a missing table or blank rows, and writing relies on that: it reads
 * again inside its own transaction before storing anything.
 */
#include "db/LanguageMark.h"

#include "db/DatabaseEngine.h"
#include "db/Statements.h"

#include <QFileInfo>

namespace LanguageMark {

namespace {

// The program's own names.
const QString Table = QStringLiteral("MARCA_IDIOMA");

bool hasTable(const QSqlDatabase& db)
{
    return Statements::hasTable(db.connectionName(), Table);
}

} // namespace

QString FromFileName(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    for (const char* database : DatabaseNames)
        if (name.compare(QLatin1String(database), Qt::CaseInsensitive) == 0)
            return QLatin1String(database);
    return QString();
}

bool Same(const QString& a, const QString& b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

QString Read(const QSqlDatabase& db)
{
    // Asked first, as the SELECT would fail without the table.
    if (!hasTable(db))
        return QString();
    Statements::Query q = Statements::run(db, QStringLiteral("SELECT Nom_MDB FROM MARCA_IDIOMA "
                                                                "WHERE trim(Nom_MDB) <> '' LIMIT 1"));
    return Statements::nextRow(q, db, Table) ? q.value(0).toString().trimmed() : QString();
}

bool WriteMissing(const QSqlDatabase& db, const QString& mark)
{
    try {
        // Begun before Read, so the look and the insert share one transaction.
        Statements::run(db, DatabaseEngine::of(db).beginWrite());
    } catch (const DatabaseError&) {
        return false;
    }
    try {
        Statements::run(db, QStringLiteral("CREATE TABLE IF NOT EXISTS MARCA_IDIOMA (Nom_MDB TEXT NOT NULL)"));
        if (Read(db).isEmpty()) {
            // Read found no mark, so only blank rows can go here, leaving the new one alone.
            Statements::run(db, QStringLiteral("DELETE FROM MARCA_IDIOMA"));
            Statements::run(db, QStringLiteral("INSERT INTO MARCA_IDIOMA (Nom_MDB) VALUES (?)"), {mark});
        }
        Statements::run(db, QStringLiteral("COMMIT"));
    } catch (const DatabaseError&) {
        // The failed statement may have ended the transaction already.
        if (Statements::inTransaction(db))
            Statements::rollBackQuietly(db);
        return false;
    }
    return true;
}

} // namespace LanguageMark
