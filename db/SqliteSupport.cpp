#include "db/SqliteSupport.h"

#include <QSqlError>

namespace SqliteSupport {

QSqlDatabase openConnection(const QString& connectionName)
{
    if (!connectionName.isEmpty() && QSqlDatabase::contains(connectionName)) {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        if (db.isOpen())
            return db;
    }
    throw DatabaseError(DatabaseError::ObjectClosed, QStringLiteral("The database is not open."));
}

QSqlQuery run(const QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw errorFrom(query.lastError(), sql);
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec())
        throw errorFrom(query.lastError(), sql);
    return query;
}

DatabaseError errorFrom(const QSqlError& error, const QString& context)
{
    // The driver reports SQLite's result code; the low byte is the primary code.
    const int code = error.nativeErrorCode().toInt() & 0xff;
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    constexpr int sqliteBusy = 5, sqliteLocked = 6, sqliteReadOnly = 8, sqliteCorrupt = 11, sqliteFull = 13,
                  sqliteConstraint = 19, sqliteNotADatabase = 26;
    if (code == sqliteBusy || code == sqliteLocked)
        return DatabaseError(DatabaseError::RecordLocked,
                             QStringLiteral("The data is locked by another workstation: %1").arg(text));
    if (code == sqliteFull)
        return DatabaseError(DatabaseError::DiskFull, QStringLiteral("The disk is full: %1").arg(text));
    if (code == sqliteReadOnly)
        return DatabaseError(DatabaseError::ReadOnlyDatabase,
                             QStringLiteral("The database cannot be written: %1").arg(text));
    if (code == sqliteCorrupt || code == sqliteNotADatabase)
        return DatabaseError(DatabaseError::DatabaseDamaged,
                             QStringLiteral("The database file is damaged: %1 [%2]").arg(text, context.simplified()));
    if (code == sqliteConstraint
        && (text.contains(QLatin1String("UNIQUE"), Qt::CaseInsensitive)
            || text.contains(QLatin1String("PRIMARY KEY"), Qt::CaseInsensitive)))
        return DatabaseError(DatabaseError::DuplicateKey,
                             QStringLiteral("The key is already present: %1").arg(text));
    return DatabaseError(DatabaseError::EngineError,
                         QStringLiteral("%1 [%2]").arg(text, context.simplified()));
}

QString quoted(const QString& identifier)
{
    QString inner = identifier;
    inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

} // namespace SqliteSupport
