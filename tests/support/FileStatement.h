#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

// One statement, with bound values, on an SQLite file as it is: not through the program's data
// path (a stick's file changed as a student would with an SQLite editor, a file of an earlier
// release made by hand). Never the school's server.
inline bool runOnFile(const QString& path, const QString& sql, const QVariantList& values = {})
{
    const QString name = QStringLiteral("statement-on-file");
    bool done = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        QSqlQuery q(db);
        if (db.open() && q.prepare(sql)) {
            for (const QVariant& value : values)
                q.addBindValue(value);
            done = q.exec();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return done;
}
