#include "db/Recordset.h"

#include "db/DatabaseEngine.h"
#include "db/Statements.h"

#include <QHash>
#include <QSet>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVector>

#include <algorithm>
#include <optional>

namespace {

// How a SELECT on one table is rewritten to carry the identity of each row (DatabaseEngine::rowIdentity),
// so the row can be written back by key.
struct SingleTable
{
    QString list;  // the select list as written
    QString table; // the table name
    QString alias; // the alias given in FROM, or empty
    QString rest;  // WHERE / ORDER BY / LIMIT part, as written
    QString reference() const { return alias.isEmpty() ? table : alias; }
};

bool balancedParentheses(const QString& text)
{
    int depth = 0;
    for (QChar c : text) {
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')') && --depth < 0)
            return false;
    }
    return depth == 0;
}

// Splits a select list at its top-level commas.
QStringList splitList(const QString& list)
{
    QStringList items;
    int depth = 0;
    QChar quote;
    QString current;
    for (QChar c : list) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[')) {
            quote = c == QLatin1Char('[') ? QLatin1Char(']') : c;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            --depth;
        } else if (c == QLatin1Char(',') && depth == 0) {
            items << current.trimmed();
            current.clear();
            continue;
        }
        current += c;
    }
    items << current.trimmed();
    return items;
}

// Recognises the queries that can be written back: one table, no DISTINCT, grouping,
// aggregates, compound selects or placeholders in the select list.
std::optional<SingleTable> singleTable(const QString& sql)
{
    static const QRegularExpression shape(
        QStringLiteral(R"(^\s*SELECT\s+(.+?)\s+FROM\s+([A-Za-z_]\w*)(?:\s+(?:AS\s+)?([A-Za-z_]\w*))?)"
                       R"(((?:\s+(?:WHERE|ORDER\s+BY|LIMIT)\b.*)?)\s*;?\s*$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression keywords(
        QStringLiteral(R"(^(WHERE|ORDER|LIMIT|GROUP|HAVING|JOIN|INNER|LEFT|RIGHT|FULL|OUTER|CROSS)"
                       R"(|NATURAL|UNION|EXCEPT|INTERSECT|ON|USING)$)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression notWritable(
        QStringLiteral(R"(\bUNION\b|\bGROUP\s+BY\b|\bHAVING\b|\bINTERSECT\b|\bEXCEPT\b)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression aggregate(
        QStringLiteral(R"(\b(COUNT|SUM|MAX|MIN|AVG|TOTAL|GROUP_CONCAT)\s*\(|^\s*DISTINCT\b)"),
        QRegularExpression::CaseInsensitiveOption);

    const auto match = shape.match(sql);
    if (!match.hasMatch())
        return std::nullopt;
    SingleTable parsed{match.captured(1), match.captured(2), match.captured(3), match.captured(4)};
    if (keywords.match(parsed.alias).hasMatch() || notWritable.match(parsed.rest).hasMatch()
        || aggregate.match(parsed.list).hasMatch() || parsed.list.contains(QLatin1Char('?'))
        || !balancedParentheses(parsed.list))
        return std::nullopt;
    return parsed;
}

bool isNumeric(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong:
    case QMetaType::ULongLong: case QMetaType::Double: case QMetaType::Float:
    case QMetaType::Bool: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Long: case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

// Equality of a find: Null only equals Null; a number against anything numeric by value;
// texts without regard to case.
bool sameValue(const QVariant& stored, const QVariant& wanted)
{
    if (stored.isNull() || wanted.isNull())
        return stored.isNull() && wanted.isNull();
    if (isNumeric(stored) || isNumeric(wanted)) {
        bool ok1 = false, ok2 = false;
        const double a = stored.toDouble(&ok1);
        const double b = wanted.toDouble(&ok2);
        return ok1 && ok2 && a == b;
    }
    return QString::compare(stored.toString(), wanted.toString(), Qt::CaseInsensitive) == 0;
}

} // namespace

struct RecordsetData
{
    bool open = true;
    QStringList names;
    QHash<QString, int> byName; // lower-case name -> first field of that name
    QVector<QVector<QVariant>> rows;
    QVector<QVariantList> keys; // parallel to rows when a table is behind the recordset
    // Rows written through the recordset and not read back yet (parallel to rows): they hold
    // the values written until a field of theirs is read, then the table's (defaults,
    // conversions) replace them. A save that never reads its row back costs no query for it.
    QVector<bool> stale;
    int pos = 0;            // -1 BOF, rows.size() EOF
    bool deletedCurrent = false;
    int editMode = 0;
    int positionBeforeAdd = 0;
    QVector<QVariant> buffer;
    QVector<bool> dirty;
    bool noMatch = false;
    bool lockEdits = false;

    // Table behind the recordset (empty connection: detached).
    QString connection;
    bool updatable = true;
    std::optional<SingleTable> source;
    QStringList identity; // the columns that name a row of the table (rowid, a key)
    QString notUpdatable; // why a single-table recordset cannot write its rows, or empty
    int notUpdatableNumber = DatabaseError::NotUpdatable; // the error that says so
    QStringList columns; // per field: the table column it writes, or empty
    QVector<int> positions; // per field: its column in the statement's result

    bool detached() const { return connection.isEmpty(); }

    void setNames(const QStringList& fieldNames)
    {
        names = fieldNames;
        byName.clear();
        for (int i = names.size() - 1; i >= 0; --i)
            byName.insert(names[i].toLower(), i);
    }

    int indexOf(const QString& name) const
    {
        const auto it = byName.constFind(name.trimmed().toLower());
        if (it == byName.constEnd())
            throw DatabaseError(DatabaseError::ItemNotFound,
                                QStringLiteral("Item not found in this collection: %1").arg(name));
        return *it;
    }

    // Where the cursor goes after an added row was appended: back to the row that was current,
    // or still past the end when it was there.
    int restoredPosition() const
    {
        return positionBeforeAdd >= rows.size() - 1 ? rows.size() : positionBeforeAdd;
    }

    bool hasCurrent() const { return !deletedCurrent && pos >= 0 && pos < rows.size(); }

    void requireCurrent() const
    {
        if (deletedCurrent)
            throw DatabaseError(DatabaseError::RecordIsDeleted, QStringLiteral("Record is deleted."));
        if (!hasCurrent())
            throw DatabaseError(DatabaseError::NoCurrentRecord, QStringLiteral("No current record."));
    }

    void requireUpdatable() const
    {
        if (!updatable)
            throw DatabaseError(notUpdatableNumber,
                                notUpdatable.isEmpty() ? QStringLiteral("This recordset cannot be updated.")
                                                       : notUpdatable);
    }

    // A write by row identity changes exactly the one row it names: none is a row deleted (or
    // rekeyed) by another workstation meanwhile, more is a key that does not name one row.
    void requireOneRow(int rowsAffected, const QString& what) const
    {
        if (rowsAffected == 0)
            throw DatabaseError(DatabaseError::RecordIsDeleted,
                                QStringLiteral("The record was deleted by another workstation (%1 %2).")
                                    .arg(what, source->table));
        if (rowsAffected != 1)
            throw DatabaseError(DatabaseError::EngineError,
                                QStringLiteral("%1 %2 changed %3 rows instead of one.")
                                    .arg(what, source->table)
                                    .arg(rowsAffected));
    }

    // A move or a find drops an unfinished AddNew/Edit, as the classic recordset does.
    void leaveRow()
    {
        editMode = 0;
        deletedCurrent = false;
    }

    // An identity column as SQL text: SQLite's own row number stays bare.
    static QString identityColumn(const QString& column)
    {
        return column == QLatin1String("rowid") ? column : Statements::quoted(column);
    }

    // "k1 = ? AND k2 = ?" over the identity, qualified with `prefix` ("a." or empty).
    QString identityTest(const QString& prefix) const
    {
        QStringList tests;
        for (const QString& column : identity)
            tests << prefix + identityColumn(column) + QStringLiteral(" = ?");
        return tests.join(QStringLiteral(" AND "));
    }

    // The identity columns at the front of a select list.
    QString identityList() const
    {
        QStringList items;
        for (int i = 0; i < identity.size(); ++i)
            items << QStringLiteral("%1.%2 AS pulsoria_k%3")
                         .arg(source->reference(), identityColumn(identity.at(i)))
                         .arg(i);
        return items.join(QLatin1Char(','));
    }

    // Where the engine gives it back, the row's identity after a write (a key the write changed).
    QString returningIdentity() const
    {
        return DatabaseEngine::of(connection).returning(identity);
    }

    // Reads one row of the table back by its identity, with the recordset's own select list.
    std::optional<QVector<QVariant>> fetch(const QVariantList& key) const
    {
        const QString sql = QStringLiteral("SELECT %1, %2 FROM %3 %4 WHERE %5")
                                .arg(identityList(), source->list, source->table, source->alias,
                                     identityTest(source->reference() + QLatin1Char('.')));
        // A statement the connection keeps: no preparing and letting go on a server at every read.
        Statements::KeptQuery kept = Statements::runQuery(connection, sql, key);
        QSqlQuery& q = kept.rows();
        std::optional<QVector<QVariant>> row;
        if (Statements::nextRow(q, connection, sql)) {
            row.emplace(names.size());
            for (int i = 0; i < names.size(); ++i)
                (*row)[i] = Statements::normalised(q.value(positions.at(i)));
        }
        return row;
    }

    // Row r as the table holds it now, read back first when it was written since.
    const QVector<QVariant>& row(int r)
    {
        if (r >= 0 && r < stale.size() && stale.at(r)) {
            stale[r] = false;
            try {
                if (const auto fresh = fetch(keys.at(r)))
                    rows[r] = *fresh;
            } catch (const DatabaseError& e) {
                // The database was closed meanwhile: the values written stand. Any other
                // failure of the read is the caller's.
                if (e.Number() != DatabaseError::ObjectClosed)
                    throw;
            }
        }
        return rows.at(r);
    }

    // The changed fields, one value per table column (a column shown twice: last write wins).
    QList<QPair<QString, QVariant>> changes() const
    {
        QList<QPair<QString, QVariant>> result;
        for (int i = 0; i < names.size(); ++i) {
            if (!dirty[i])
                continue;
            auto same = std::find_if(result.begin(), result.end(),
                                     [&](const auto& c) { return c.first == columns[i]; });
            if (same != result.end())
                same->second = buffer[i];
            else
                result.append({columns[i], buffer[i]});
        }
        return result;
    }

    void mapColumns();
};

// Which table column each field writes: plain column items (with or without AS) and "*"
// map to columns; expressions map to none.
void RecordsetData::mapColumns()
{
    columns = QStringList(names.size());
    if (!source)
        return;
    QHash<QString, QString> tableColumns; // lower -> as declared
    for (const QString& column : Statements::tableColumns(connection, source->table))
        tableColumns.insert(column.toLower(), column);

    static const QRegularExpression plainItem(
        QStringLiteral(R"(^(?:([A-Za-z_]\w*)\.)?\[?([A-Za-z_]\w*)\]?(?:\s+(?:AS\s+)?\[?([A-Za-z_]\w*)\]?)?$)"),
        QRegularExpression::CaseInsensitiveOption);
    QHash<QString, QString> fieldToColumn; // lower field name -> column ("" = not writable)
    for (const QString& item : splitList(source->list)) {
        if (item == QLatin1String("*") || item.endsWith(QLatin1String(".*"))) {
            for (auto it = tableColumns.cbegin(); it != tableColumns.cend(); ++it)
                if (!fieldToColumn.contains(it.key()))
                    fieldToColumn.insert(it.key(), it.value());
            continue;
        }
        const auto m = plainItem.match(item);
        if (m.hasMatch() && tableColumns.contains(m.captured(2).toLower())) {
            const QString shownAs = m.captured(3).isEmpty() ? m.captured(2) : m.captured(3);
            fieldToColumn.insert(shownAs.toLower(), tableColumns.value(m.captured(2).toLower()));
        } else {
            // An expression shown under a column's name must not write that column.
            static const QRegularExpression alias(QStringLiteral(R"(\s(?:AS\s+)?\[?([A-Za-z_]\w*)\]?$)"),
                                                  QRegularExpression::CaseInsensitiveOption);
            const auto a = alias.match(item);
            if (a.hasMatch())
                fieldToColumn.insert(a.captured(1).toLower(), QString());
        }
    }
    for (int i = 0; i < names.size(); ++i)
        columns[i] = fieldToColumn.value(names[i].toLower());
}

// --- Field -------------------------------------------------------------------------------

QString Field::Name() const
{
    return data_->names.at(index_);
}

QVariant Field::Value() const
{
    if (!data_->open)
        throw DatabaseError(DatabaseError::ObjectClosed, QStringLiteral("The recordset is closed."));
    if (data_->editMode != 0)
        return data_->buffer.at(index_);
    data_->requireCurrent();
    return data_->row(data_->pos).at(index_);
}

void Field::setValue(const QVariant& value)
{
    if (!data_->open)
        throw DatabaseError(DatabaseError::ObjectClosed, QStringLiteral("The recordset is closed."));
    if (data_->editMode == 0)
        throw DatabaseError(DatabaseError::UpdateWithoutEdit,
                            QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
    if (!data_->detached() && data_->columns.at(index_).isEmpty())
        throw DatabaseError(DatabaseError::FieldNotUpdatable,
                            QStringLiteral("Field '%1' cannot be updated.").arg(Name()));
    data_->buffer[index_] = Statements::normalised(value);
    data_->dirty[index_] = true;
}

// --- Recordset ---------------------------------------------------------------------------

Recordset::Recordset() = default;

Recordset::Recordset(const QStringList& fieldNames) : d_(std::make_shared<RecordsetData>())
{
    d_->setNames(fieldNames);
}

Recordset::Recordset(std::shared_ptr<RecordsetData> data) : d_(std::move(data)) {}

RecordsetData& Recordset::data() const
{
    if (!d_ || !d_->open)
        throw DatabaseError(DatabaseError::ObjectClosed, QStringLiteral("The recordset is closed."));
    return *d_;
}

Recordset Recordset::open(const QString& connectionName, const QString& sqlOrTable,
                          const QVariantList& values)
{
    static const QRegularExpression tableName(QStringLiteral(R"(^\s*([A-Za-z_]\w*)\s*$)"));
    static const QRegularExpression query(QStringLiteral(R"(^\s*(SELECT|WITH)\b)"),
                                          QRegularExpression::CaseInsensitiveOption);
    QString sql = sqlOrTable;
    if (const auto m = tableName.match(sqlOrTable); m.hasMatch())
        sql = QStringLiteral("SELECT * FROM ") + m.captured(1);
    else if (!query.match(sqlOrTable).hasMatch())
        throw DatabaseError(DatabaseError::EngineError,
                            QStringLiteral("A recordset needs a SELECT statement or a table name."));

    auto d = std::make_shared<RecordsetData>();
    d->connection = connectionName;
    d->source = singleTable(sql);
    d->updatable = d->source.has_value();
    if (d->source) {
        d->identity = DatabaseEngine::of(connectionName).rowIdentity(connectionName, d->source->table);
        if (d->identity.isEmpty()) {
            d->updatable = false;
            d->notUpdatableNumber = DatabaseError::ServerKeysMissing;
            d->notUpdatable = QStringLiteral("Table %1 on the server has no key to write its rows by; the owner of "
                                             "the data opens the program once to add it.")
                                  .arg(d->source->table);
        } else {
            sql = QStringLiteral("SELECT %1, %2 FROM %3 %4%5")
                      .arg(d->identityList(), d->source->list, d->source->table, d->source->alias,
                           d->source->rest);
        }
    }
    QStringList names;
    {
        // The statement is kept for the next use of this text: given back whatever happens here,
        // and before the catalogue is asked (which may make a lost connection again, and drop the
        // connection's statements with it).
        Statements::KeptQuery kept = Statements::runQuery(connectionName, sql, values);
        QSqlQuery& q = kept.rows();
        const QSqlRecord record = q.record();
        const int first = d->updatable ? d->identity.size() : 0;
        // The engine's own column (the server's key of a keyless table) is never a field.
        const QString hidden = DatabaseEngine::of(connectionName).hiddenColumn();
        for (int i = first; i < record.count(); ++i) {
            if (!hidden.isEmpty() && record.fieldName(i).compare(hidden, Qt::CaseInsensitive) == 0)
                continue;
            names << record.fieldName(i);
            d->positions << i;
        }
        d->setNames(names);
        // A failed step (a damaged page, a read error) throws: never a shortened set of rows.
        while (Statements::nextRow(q, connectionName, sql)) {
            QVector<QVariant> row(names.size());
            for (int i = 0; i < names.size(); ++i)
                row[i] = Statements::normalised(q.value(d->positions.at(i)));
            d->rows.append(row);
            if (d->updatable) {
                QVariantList key;
                for (int i = 0; i < first; ++i)
                    key << q.value(i);
                d->keys.append(key);
            }
        }
    }
    d->stale = QVector<bool>(d->keys.size(), false);
    if (d->updatable)
        d->mapColumns();
    else
        d->columns = QStringList(names.size());
    return Recordset(d);
}

bool Recordset::IsNothing() const { return !d_; }
bool Recordset::IsOpen() const { return d_ && d_->open; }
bool Recordset::Updatable() const { return data().updatable; }

int Recordset::FieldCount() const { return data().names.size(); }
QStringList Recordset::FieldNames() const { return data().names; }

bool Recordset::HasField(const QString& name) const
{
    return data().byName.contains(name.trimmed().toLower());
}

Field Recordset::Fields(const QString& name) const
{
    return Field(d_, data().indexOf(name));
}

Field Recordset::Fields(int index) const
{
    if (index < 0 || index >= data().names.size())
        throw DatabaseError(DatabaseError::ItemNotFound,
                            QStringLiteral("Item not found in this collection: %1").arg(index));
    return Field(d_, index);
}

int Recordset::RecordCount() const { return data().rows.size(); }

bool Recordset::Eof() const
{
    const RecordsetData& d = data();
    return d.rows.isEmpty() || (!d.deletedCurrent && d.pos >= d.rows.size());
}

bool Recordset::Bof() const
{
    const RecordsetData& d = data();
    return d.rows.isEmpty() || (!d.deletedCurrent && d.pos < 0);
}

void Recordset::MoveFirst()
{
    RecordsetData& d = data();
    if (d.rows.isEmpty())
        throw DatabaseError(DatabaseError::NoCurrentRecord, QStringLiteral("No current record."));
    d.leaveRow();
    d.pos = 0;
}

void Recordset::MoveLast()
{
    RecordsetData& d = data();
    if (d.rows.isEmpty())
        throw DatabaseError(DatabaseError::NoCurrentRecord, QStringLiteral("No current record."));
    d.leaveRow();
    d.pos = d.rows.size() - 1;
}

void Recordset::MoveNext()
{
    RecordsetData& d = data();
    if (d.deletedCurrent) { // already on the row that followed the deleted one
        d.leaveRow();
        return;
    }
    if (Eof())
        throw DatabaseError(DatabaseError::NoCurrentRecord, QStringLiteral("No current record."));
    d.leaveRow();
    ++d.pos;
}

void Recordset::MovePrevious()
{
    RecordsetData& d = data();
    if (!d.deletedCurrent && Bof())
        throw DatabaseError(DatabaseError::NoCurrentRecord, QStringLiteral("No current record."));
    d.leaveRow();
    --d.pos;
}

void Recordset::Move(int n)
{
    RecordsetData& d = data();
    d.requireCurrent();
    d.leaveRow();
    if (n == 0) {
        if (!d.detached() && d.updatable) {
            d.stale[d.pos] = false;
            if (const auto row = d.fetch(d.keys.at(d.pos)))
                d.rows[d.pos] = *row;
        }
        return;
    }
    d.pos = std::clamp<qint64>(qint64(d.pos) + n, -1, d.rows.size());
}

void Recordset::AddNew()
{
    RecordsetData& d = data();
    d.requireUpdatable();
    if (d.editMode != 2)
        d.positionBeforeAdd = d.pos;
    d.editMode = 2;
    d.buffer = QVector<QVariant>(d.names.size());
    d.dirty = QVector<bool>(d.names.size(), false);
}

void Recordset::Edit()
{
    RecordsetData& d = data();
    d.requireUpdatable();
    d.requireCurrent();
    d.editMode = 1;
    d.buffer = d.row(d.pos);
    d.dirty = QVector<bool>(d.names.size(), false);
}

void Recordset::Update()
{
    RecordsetData& d = data();
    if (d.editMode == 0)
        throw DatabaseError(DatabaseError::UpdateWithoutEdit,
                            QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
    if (d.detached()) {
        if (d.editMode == 2) {
            d.rows.append(d.buffer);
            d.pos = d.restoredPosition();
        } else {
            d.rows[d.pos] = d.buffer;
        }
        d.editMode = 0;
        return;
    }

    const auto changes = d.changes();
    QStringList columns;
    QVariantList values;
    for (const auto& [column, value] : changes) {
        columns << Statements::quoted(column);
        values << value;
    }
    const QString table = Statements::quoted(d.source->table);
    if (d.editMode == 2) {
        QString sql;
        if (columns.isEmpty()) {
            sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table);
        } else {
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(table, columns.join(QLatin1Char(',')),
                           QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')));
        }
        const auto added = Statements::runChange(d.connection, sql + d.returningIdentity(), values);
        d.requireOneRow(added.rowsAffected, QStringLiteral("INSERT INTO"));
        d.rows.append(d.buffer);
        d.keys.append(added.returned.isEmpty() ? QVariantList{added.lastInsertId} : added.returned);
        d.stale.append(true);
        d.pos = d.restoredPosition();
    } else {
        if (!columns.isEmpty()) {
            QStringList assignments;
            for (const QString& c : columns)
                assignments << c + QStringLiteral("=?");
            values << d.keys.at(d.pos);
            const auto change = Statements::runChange(
                d.connection,
                QStringLiteral("UPDATE %1 SET %2 WHERE %3%4")
                    .arg(table, assignments.join(QLatin1Char(',')), d.identityTest(QString()),
                         d.returningIdentity()),
                values);
            d.requireOneRow(change.rowsAffected, QStringLiteral("UPDATE"));
            if (!change.returned.isEmpty())
                d.keys[d.pos] = change.returned;
        }
        d.rows[d.pos] = d.buffer;
        d.stale[d.pos] = true;
    }
    d.editMode = 0;
}

void Recordset::CancelUpdate()
{
    RecordsetData& d = data();
    if (d.editMode == 0)
        throw DatabaseError(DatabaseError::UpdateWithoutEdit,
                            QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
    d.editMode = 0;
}

void Recordset::Delete()
{
    RecordsetData& d = data();
    d.requireUpdatable();
    d.requireCurrent();
    if (!d.detached()) {
        const auto removed = Statements::runChange(
            d.connection,
            QStringLiteral("DELETE FROM %1 WHERE %2").arg(Statements::quoted(d.source->table), d.identityTest(QString())),
            d.keys.at(d.pos));
        d.requireOneRow(removed.rowsAffected, QStringLiteral("DELETE FROM"));
        d.keys.removeAt(d.pos);
        d.stale.removeAt(d.pos);
    }
    d.rows.removeAt(d.pos);
    d.editMode = 0;
    d.deletedCurrent = true;
}

int Recordset::EditMode() const { return data().editMode; }
bool Recordset::LockEdits() const { return data().lockEdits; }
void Recordset::setLockEdits(bool on) { data().lockEdits = on; }

bool Recordset::FindFirst(const Criteria& criteria)
{
    RecordsetData& d = data();
    QVector<QPair<int, QVariant>> tests;
    for (const Criterion& c : criteria)
        tests.append({d.indexOf(c.field), c.value});
    for (int r = 0; r < d.rows.size(); ++r) {
        const auto& row = d.row(r);
        const bool all = std::all_of(tests.cbegin(), tests.cend(), [&](const auto& t) {
            return sameValue(row.at(t.first), t.second);
        });
        if (all) {
            d.leaveRow();
            d.pos = r;
            d.noMatch = false;
            return true;
        }
    }
    d.noMatch = true;
    return false;
}

bool Recordset::NoMatch() const { return data().noMatch; }

void Recordset::Close()
{
    if (!d_)
        return;
    d_->open = false;
    d_->rows.clear();
    d_->keys.clear();
    d_->stale.clear();
}
