#pragma once

// A database file with one page in the middle of a table damaged, as a failing disk leaves it:
// the type byte of the table's leaf page halfway along its b-tree. A read of the table returns
// the rows before that page, then the engine fails: the fault a read that takes an error for
// the end of the rows turns into a short list.

#include <QByteArray>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QUuid>
#include <QtEndian>

#include <stdexcept>

namespace DamagedPage {

// The page where the table's b-tree starts.
inline int rootPage(const QString& path, const QString& table)
{
    const QString name = QStringLiteral("damage-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    int page = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE"));
            q.addBindValue(table);
            if (q.exec() && q.next())
                page = q.value(0).toInt();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return page;
}

// Damages `table` of the file at `path`; the table must span more than one page.
inline void damageMiddleOf(const QString& path, const QString& table)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        throw std::runtime_error("cannot open " + path.toStdString());
    QByteArray bytes = file.readAll();
    const quint16 declared = qFromBigEndian<quint16>(bytes.constData() + 16);
    const qsizetype pageSize = declared == 1 ? 65536 : declared;
    int page = rootPage(path, table);
    for (int depth = 0; depth < 10; ++depth) {
        const qsizetype start = qsizetype(page - 1) * pageSize;
        const qsizetype header = start + (page == 1 ? 100 : 0);
        if (page < 1 || start + pageSize > bytes.size())
            break;
        const auto type = quint8(bytes[header]);
        if (type == 0x0D) { // a leaf of rows, and not the root: damaged here
            if (depth == 0)
                break;
            bytes[header] = char(0x00);
            file.seek(0);
            file.write(bytes);
            return;
        }
        if (type != 0x05) // not a table's interior page
            break;
        const quint16 cells = qFromBigEndian<quint16>(bytes.constData() + header + 3);
        const quint16 cell = qFromBigEndian<quint16>(bytes.constData() + header + 12 + 2 * (cells / 2));
        page = int(qFromBigEndian<quint32>(bytes.constData() + start + cell));
    }
    throw std::runtime_error("the table " + table.toStdString() + " has no page in its middle to damage");
}

} // namespace DamagedPage
