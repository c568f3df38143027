/*
 * Recognises a previous-version database by its first bytes and hands back a reader for it. SQLite
 * files are read here, from a checked copy whose table list is loaded once and then used to
 * resolve the names asked for; Jet files go to the plug-in, which is given its messages ready
 * translated. Failures leave as PreviousDatabaseError with a sentence for the user, while the
 * engine's own words go to the log.
 */
#include "maintenance/PreviousDatabase.h"

#include "core/DatabaseErrorMessage.h"
#include "core/FailureClass.h"
#include "core/Plugins.h"
#include "core/TimeHelpers.h"
#include "db/outside/OutsideFile.h"
#include "db/EngineDescriptors.h"
#include "localisation/OwnMessages.h"
#include "maintenance/ImportTables.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Doubles inner quotes, so a name such as a"b becomes "a""b" and stays one identifier.
QString quoted(const QString& name)
{
    QString inner = name;
    return QLatin1Char('"') + inner.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// Matches fragments of the declared type, the first match winning: DECIMAL(10,2) passes the
// earlier tests and gives Real, while VARCHAR(20) or an empty declaration matches none and gives
// Text. BIT must be the whole word.
PreviousValue::Type typeOfDeclared(const QString& declared)
{
    using T = PreviousValue::Type;
    const QString type = declared.toUpper();
    if (type.contains(QLatin1String("BOOL")) || type.contains(QLatin1String("YESNO")) || type == QLatin1String("BIT"))
        return T::YesNo;
    if (type.contains(QLatin1String("DATE")) || type.contains(QLatin1String("TIME")))
        return T::DateTime;
    if (type.contains(QLatin1String("INT")) || type.contains(QLatin1String("COUNTER")))
        return T::WholeNumber;
    if (type.contains(QLatin1String("REAL")) || type.contains(QLatin1String("FLOA")) || type.contains(QLatin1String("DOUB"))
        || type.contains(QLatin1String("NUM")) || type.contains(QLatin1String("DEC")) || type.contains(QLatin1String("MONEY"))
        || type.contains(QLatin1String("CURRENCY")))
        return T::Real;
    if (type.contains(QLatin1String("BLOB")) || type.contains(QLatin1String("OLE")) || type.contains(QLatin1String("BINARY")))
        return T::Bytes;
    return T::Text;
}

// Converts by the column's declared type, since SQLite lets a cell hold another kind of value than
// its column declares. A null cell gives Type::Null whatever the column, so a visitor must look at
// each value's own type.
PreviousValue typed(const QVariant& raw, PreviousValue::Type type)
{
    using T = PreviousValue::Type;
    if (raw.isNull())
        return {};
    switch (type) {
    case T::WholeNumber:
        return {T::WholeNumber, raw.toLongLong()};
    case T::Real:
        return {T::Real, raw.toDouble()};
    case T::YesNo:
        // Both 1 and -1 count as yes.
        return {T::YesNo, raw.toLongLong() != 0};
    case T::DateTime: {
        // As written, in no time zone: on the days the clocks change no hour is missing.
        const QDateTime when = isoDateTimeAsWritten(raw.toString());
        if (when.isValid())
            return {T::DateTime, when};
        // A date that cannot be parsed is passed on as the text it was, not dropped; a DateTime
        // column can therefore yield Text values.
        return {T::Text, raw.toString()};
    }
    case T::Bytes:
        return {T::Bytes, raw.toByteArray()};
    case T::Text:
    case T::Null:
        break;
    }
    return {T::Text, raw.toString()};
}

// A previous-version database kept as SQLite, read through the gate on its checked copy's
// connection (it is not a database of this program, so the program's data path does not open it).
class SqlitePreviousDatabase final : public PreviousDatabase
{
public:
    explicit SqlitePreviousDatabase(const QString& path)
    {
        path_ = path;
        // Must come first: it creates the copy and the connection that the query below uses.
        checkWhole();
        const QSqlDatabase db = copy_->db();
        QSqlQuery query(db);
        if (!query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'"))) {
            LogFailureDetail(path, query.lastError().text());
            fail(FailureSentence(FailureClass::Damaged, path));
        }
        while (query.next())
            tables_ << query.value(0).toString();
        failOnReadError(query);
    }
    ~SqlitePreviousDatabase() override
    {
        close();
    }

    QStringList Tables() const override { return tables_; }

    // The result's order matters: Rows builds its SELECT from it, so a row's value i belongs to
    // column i.
    QList<PreviousColumn> Columns(const QString& table) override
    {
        QList<PreviousColumn> columns;
        QSqlQuery query(QSqlDatabase::database(connection_));
        // The name is one of the file's own tables (checked above), quoted.
        if (!query.exec(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(actualName(table))))) {
            LogFailureDetail(path_, query.lastError().text());
            throw PreviousDatabaseError(FailureSentence(FailureClass::Damaged, path_));
        }
        // In the rows of table_info, field 1 is the column's name and field 2 its declared type.
        while (query.next())
            columns.append({query.value(1).toString(), typeOfDeclared(query.value(2).toString())});
        failOnReadError(query);
        return columns;
    }

    void Rows(const QString& table, PreviousRows rows,
              const std::function<bool(const QList<PreviousValue>&)>& visit) override
    {
        const QList<PreviousColumn> columns = Columns(table);
        // This is -1 when the table has no CURSO; under CourseFiveOnwards every row is then left
        // out. Otherwise a CURSO of 4 or null is skipped and 5 is passed on.
        const int course = CourseColumn(columns);
        QSqlQuery query(QSqlDatabase::database(connection_));
        // Rows are read once in order, so Qt need not keep those already passed of a large table.
        query.setForwardOnly(true);
        QStringList names;
        for (const PreviousColumn& column : columns)
            names << quoted(column.name);
        // Table and column names come from the source file's own catalogue (never from a user),
        // quoted as identifiers.
        if (!query.exec(QStringLiteral("SELECT %1 FROM %2").arg(names.join(QLatin1Char(',')), quoted(actualName(table))))) {
            LogFailureDetail(path_ + QLatin1Char(' ') + table, query.lastError().text());
            throw PreviousDatabaseError(FailureSentence(FailureClass::Damaged, path_));
        }
        QList<PreviousValue> row;
        while (query.next()) {
            // The same list is refilled for each row: a visitor that keeps values must copy them.
            row.clear();
            for (int i = 0; i < columns.size(); ++i)
                row.append(typed(query.value(i), columns[i].type));
            // A row left out by the selection does not reach the visitor and does not stop the
            // reading; only a visitor's false does.
            if (Selected(row, course, rows) && !visit(row))
                return;
        }
        // A step the engine failed is never the end of the table.
        failOnReadError(query);
    }

private:
    // Lets go of the copy before throwing. It serves the constructor, and the destructor does not
    // run for an object whose constructor throws.
    [[noreturn]] void fail(const QString& message)
    {
        close();
        throw PreviousDatabaseError(message);
    }

    // The file through the gate before a row of it is read (its private copy, a save cut short
    // rolled back there, the engine's full integrity check), its statements bounded from then
    // on; nothing that is not a plain table or index (the previous version's tables are checked
    // by name; their columns are matched when copied).
    void checkWhole()
    {
        ExpectedSchema expected;
        for (const ImportTable& table : ImportTables::copied())
            expected.tables << ExpectedSchema::Table{QString::fromLatin1(table.name), {}, {}, true};
        expected.otherTables = true;
        expected.otherIndexes = true;
        try {
            copy_ = std::make_unique<OutsideFile::CheckedCopy>(path_, expected, OutsideFile::Rules{false, MaxFileBytes, {}});
            // Set only once the copy exists; a refused file leaves both members empty.
            connection_ = copy_->connectionName();
        } catch (const SchemaMismatch& mismatch) {
            LogFailureDetail(path_, mismatch.Description());
            fail(MsgText(Msg::PreviousNotOurSchema, QDir::toNativeSeparators(path_), SchemaProblemText(mismatch.problem())));
        } catch (const OutsideFile::FileTooLarge& large) {
            LogFailureDetail(path_, large.Description());
            // The exact size is not used here: one byte over the limit rounds up to 2049 MB, so
            // the message never shows a size equal to the 2048 MB allowed.
            fail(TooLargeText(MaxFileBytes + 1));
        } catch (const OutsideFile::NoRoom& full) {
            // The private copy's disk, not the source's.
            LogFailureDetail(path_, full.Description());
            fail(FailureSentence(FailureClass::DiskFull, full.folder()));
        } catch (const DatabaseError& error) {
            LogFailureDetail(path_, error.Description());
            // A file not closed properly gets its own message; other database errors are told by
            // their failure class.
            if (error.Number() == DatabaseError::NotClosedProperly)
                fail(MsgText(Msg::OutsideNotClosedProperly, QDir::toNativeSeparators(path_)));
            fail(FailureSentence(ClassOf(Failure::database(error, path_)), path_));
        }
    }

    // QSqlQuery::next() returns false both at the end of the rows and on a failed step; only
    // lastError() tells them apart. Call it after each reading loop, or a damaged table would pass
    // for a short one.
    void failOnReadError(const QSqlQuery& query)
    {
        if (!query.lastError().isValid())
            return;
        LogFailureDetail(path_, query.lastError().text());
        throw PreviousDatabaseError(FailureSentence(FailureClass::Damaged, path_));
    }

    void close()
    {
        copy_.reset();
        connection_.clear();
    }

    // Gives the file's own spelling of a table, so alumnos finds ALUMNOS. Only names from the
    // file's catalogue thus reach the SQL text; an unknown one throws before a statement is built.
    QString actualName(const QString& table) const
    {
        for (const QString& name : tables_)
            if (name.compare(table, Qt::CaseInsensitive) == 0)
                return name;
        throw PreviousDatabaseError(MsgText(Msg::PreviousTableMissing, table));
    }

    QString connection_;
    QString path_;
    QStringList tables_;
    std::unique_ptr<OutsideFile::CheckedCopy> copy_;
};

} // namespace

namespace {

// The plug-in is loaded when a Jet file is met, so SQLite files can be read without it.
PreviousJetReader* jetReader()
{
    if (auto* reader = Plugins::load<PreviousJetReader>("jet"))
        return reader;
    throw PreviousDatabaseError(Plugins::NotInstalledText(Plugins::Part::PreviousVersion));
}

// Filled by position: the order must follow the fields of PreviousJetTexts. The two helper texts
// have the same type, so swapping them would still compile.
PreviousJetTexts jetTexts(const QString& path)
{
    return {MsgText(Msg::PreviousAccessUnreadable),
            [](const QString& table) { return MsgText(Msg::PreviousTableMissing, table); },
            MsgText(Msg::PreviousDamaged, QDir::toNativeSeparators(path)),
            [](const QString& table, qint64 row, const QString& field) {
                return MsgText(Msg::PreviousBadDate, table, QString::number(row), field);
            },
            [](const QString& helper) { return MsgText(Msg::PreviousJetHelperMissing, QDir::toNativeSeparators(helper)); },
            [](const QString& helper) { return MsgText(Msg::PreviousJetHelperNotStarting, QDir::toNativeSeparators(helper)); },
            [](qint64 bytes) { return PreviousDatabase::TooLargeText(bytes); }};
}

} // namespace

PreviousDatabase::Kind PreviousDatabase::KindOf(const QByteArray& header)
{
    // The signature is 16 bytes with its closing zero, which the literal keeps.
    if (header.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        return Kind::Sqlite;
    // Jet and ACE files carry their 15-character name from byte 4. A header of fewer than 19 bytes
    // yields a shorter piece, which matches neither.
    const QByteArray atFour = header.mid(4, 15);
    if (atFour == QByteArrayLiteral("Standard Jet DB") || atFour == QByteArrayLiteral("Standard ACE DB"))
        return Kind::Jet;
    return Kind::Unknown;
}

QString PreviousDatabase::TooLargeText(qint64 bytes)
{
    constexpr qint64 megabyte = 1024 * 1024;
    // The size is rounded up to whole megabytes, so a file just over the limit is not shown as
    // equal to it.
    return MsgText(Msg::PreviousTooLarge, QString::number((bytes + megabyte - 1) / megabyte),
                   QString::number(MaxFileBytes / megabyte));
}

std::unique_ptr<PreviousDatabase> PreviousDatabase::Open(const QString& path)
{
    if (!QFileInfo(path).isFile())
        throw PreviousDatabaseError(FailureSentence(FailureClass::NotFound, path));
    // The chosen file may be a database the program has open: its descriptor closes beside
    // the engine's locks, never over them.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        throw PreviousDatabaseError(FailureSentence(ClassOf(Failure::system(errno, path)), path));
    // 32 bytes cover both signatures, which need 16 and 19.
    QByteArray header(32, '\0');
    const ssize_t got = ::read(fd, header.data(), size_t(header.size()));
    EngineDescriptors::closeWhenEngineLetsGo(fd);
    // Cut to what was really read: a failed read (-1) leaves an empty header, which is Unknown and
    // ends in the message at the bottom.
    header.truncate(std::max<ssize_t>(got, 0));
    switch (KindOf(header)) {
    case Kind::Sqlite:
        // The constructor checks the whole file and lists its tables, so a damaged one throws
        // here, before the caller has a reader.
        return std::make_unique<SqlitePreviousDatabase>(path);
    case Kind::Jet:
        return jetReader()->OpenFile(path, MaxFileBytes, jetTexts(path));
    case Kind::Unknown:
        break;
    }
    throw PreviousDatabaseError(MsgText(Msg::PreviousNotVersion5, QDir::toNativeSeparators(path)));
}

// Takes Jet images only: an SQLite image is refused as unreadable. With no file behind the image,
// MDB takes the path's place in the damage message.
std::unique_ptr<PreviousDatabase> OpenJetBuffer(const QByteArray& image)
{
    if (PreviousDatabase::KindOf(image.left(32)) != PreviousDatabase::Kind::Jet)
        throw PreviousDatabaseError(MsgText(Msg::PreviousAccessUnreadable));
    return jetReader()->OpenImage(image, jetTexts(QStringLiteral("MDB")));
}
