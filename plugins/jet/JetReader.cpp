// The previous version's Access (Jet) databases through libmdb, read-only.
#include "maintenance/PreviousDatabase.h"

#include <QDateTime>
#include <QFile>
#include <QObject>

#include <mdbtools.h>

#include <vector>

namespace {

using T = PreviousValue::Type;

T typeOfJet(int jetType)
{
    switch (jetType) {
    case MDB_BOOL:
        return T::YesNo;
    case MDB_BYTE:
    case MDB_INT:
    case MDB_LONGINT:
        return T::WholeNumber;
    case MDB_MONEY:
    case MDB_FLOAT:
    case MDB_DOUBLE:
    case MDB_NUMERIC:
        return T::Real;
    case MDB_DATETIME:
        return T::DateTime;
    case MDB_BINARY:
    case MDB_OLE:
        return T::Bytes;
    default:
        return T::Text;
    }
}

class JetPreviousDatabase final : public PreviousDatabase
{
public:
    // `image` keeps a file image alive while libmdb reads it; empty for a file on disk.
    JetPreviousDatabase(MdbHandle* mdb, QByteArray image, const PreviousJetTexts& texts)
        : mdb_(mdb), image_(std::move(image)), texts_(texts)
    {
        mdb_set_date_fmt(mdb_, "%Y-%m-%dT%H:%M:%S");
        GPtrArray* catalogue = mdb_read_catalog(mdb_, MDB_TABLE);
        if (!catalogue) {
            mdb_close(mdb_);
            throw PreviousDatabaseError(texts_.unreadable);
        }
        for (guint i = 0; i < mdb_->num_catalog; ++i) {
            auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb_->catalog, i));
            if (entry->object_type != MDB_TABLE)
                continue;
            const QString name = QString::fromUtf8(entry->object_name);
            // Jet's own system tables are not the program's.
            if (!name.startsWith(QLatin1String("MSys"), Qt::CaseInsensitive))
                tables_ << name;
        }
    }
    ~JetPreviousDatabase() override { mdb_close(mdb_); }

    QStringList Tables() const override { return tables_; }

    QList<PreviousColumn> Columns(const QString& table) override
    {
        MdbTableDef* def = open(table);
        QList<PreviousColumn> columns;
        for (guint i = 0; i < def->num_cols; ++i) {
            auto* column = static_cast<MdbColumn*>(g_ptr_array_index(def->columns, i));
            columns.append({QString::fromUtf8(column->name), typeOfJet(column->col_type)});
        }
        mdb_free_tabledef(def);
        return columns;
    }

    void Rows(const QString& table, PreviousRows rows,
              const std::function<bool(const QList<PreviousValue>&)>& visit) override
    {
        MdbTableDef* def = open(table);
        const int count = int(def->num_cols);
        std::vector<std::vector<char>> buffers(size_t(count), std::vector<char>(MDB_BIND_SIZE + 1));
        std::vector<int> lengths(size_t(count), 0);
        QList<PreviousColumn> columns;
        for (int i = 0; i < count; ++i) {
            auto* column = static_cast<MdbColumn*>(g_ptr_array_index(def->columns, guint(i)));
            columns.append({QString::fromUtf8(column->name), typeOfJet(column->col_type)});
            mdb_bind_column(def, i + 1, buffers[size_t(i)].data(), &lengths[size_t(i)]);
        }
        const int course = CourseColumn(columns);
        mdb_rewind_table(def);
        QList<PreviousValue> row;
        while (mdb_fetch_row(def)) {
            row.clear();
            for (int i = 0; i < count; ++i) {
                auto* column = static_cast<MdbColumn*>(g_ptr_array_index(def->columns, guint(i)));
                row.append(value(column, columns[i].type, buffers[size_t(i)].data(), lengths[size_t(i)]));
            }
            if (Selected(row, course, rows) && !visit(row))
                break;
        }
        mdb_free_tabledef(def);
    }

private:
    MdbTableDef* open(const QString& table)
    {
        for (const QString& name : tables_) {
            if (name.compare(table, Qt::CaseInsensitive) != 0)
                continue;
            QByteArray utf8 = name.toUtf8();
            MdbTableDef* def = mdb_read_table_by_name(mdb_, utf8.data(), MDB_TABLE);
            if (def && mdb_read_columns(def))
                return def;
            if (def)
                mdb_free_tabledef(def);
            break;
        }
        throw PreviousDatabaseError(texts_.tableMissing(table));
    }

    PreviousValue value(MdbColumn* column, T type, const char* bound, int length)
    {
        if (type == T::Bytes) {
            if (length <= 0)
                return {};
            if (column->col_type == MDB_OLE) {
                size_t size = 0;
                void* data = mdb_ole_read_full(mdb_, column, &size);
                if (!data)
                    return {};
                QByteArray bytes(static_cast<const char*>(data), qsizetype(size));
                g_free(data);
                return {T::Bytes, bytes};
            }
            return {T::Bytes, QByteArray(bound, length)};
        }
        if (length <= 0 && type != T::YesNo)
            return {};
        const QString text = QString::fromUtf8(bound, length);
        switch (type) {
        case T::YesNo:
            return {T::YesNo, text.trimmed() == QLatin1String("1")};
        case T::WholeNumber:
            return {T::WholeNumber, text.trimmed().toLongLong()};
        case T::Real:
            return {T::Real, text.trimmed().toDouble()};
        case T::DateTime: {
            const QDateTime when = QDateTime::fromString(text.trimmed(), Qt::ISODate);
            return when.isValid() ? PreviousValue{T::DateTime, when} : PreviousValue{T::Text, text};
        }
        default:
            return {T::Text, text};
        }
    }

    MdbHandle* mdb_;
    QByteArray image_;
    PreviousJetTexts texts_;
    QStringList tables_;
};

class JetReader final : public QObject, public PreviousJetReader
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID PreviousJetReader_iid)
    Q_INTERFACES(PreviousJetReader)

public:
    std::unique_ptr<PreviousDatabase> OpenFile(const QString& path, const PreviousJetTexts& texts) override
    {
        const QByteArray name = QFile::encodeName(path);
        MdbHandle* mdb = mdb_open(name.constData(), MDB_NOFLAGS);
        if (!mdb)
            throw PreviousDatabaseError(texts.unreadable);
        return std::make_unique<JetPreviousDatabase>(mdb, QByteArray(), texts);
    }

    std::unique_ptr<PreviousDatabase> OpenImage(const QByteArray& image, const PreviousJetTexts& texts) override
    {
        QByteArray copy = image;
        copy.detach();
        MdbHandle* mdb = mdb_open_buffer(copy.data(), size_t(copy.size()), MDB_NOFLAGS);
        if (!mdb)
            throw PreviousDatabaseError(texts.unreadable);
        return std::make_unique<JetPreviousDatabase>(mdb, copy, texts);
    }
};

} // namespace

#include "JetReader.moc"
