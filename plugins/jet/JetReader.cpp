// The previous version's Access (Jet) databases, read-only. libmdb never runs in the program:
// the file's image goes to the helper program beside this plug-in, which reads it with libmdb
// under bounds of memory and time (JetRecords.h); what it cannot read, or whatever it does past
// its bounds, refuses the file as damaged.
#include "maintenance/PreviousDatabase.h"

#include "HelperProcess.h"
#include "JetRecords.h"

#include <QDataStream>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QObject>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using JetRecords::Failure;
using RecordKind = JetRecords::Kind;
using JetRecords::Tag;
using T = PreviousValue::Type;

// What a program ends with when the system could not start it (the dynamic loader missing a
// library, a shell without the program it names).
constexpr int NotStarted = 127;

// The helper, beside this plug-in wherever it is (the build folder's plugins/, an installation's
// plug-in folder).
QByteArray helperPath()
{
    Dl_info self{};
    if (dladdr(reinterpret_cast<void*>(&helperPath), &self) == 0 || !self.dli_fname)
        return {};
    return QFile::encodeName(QFileInfo(QFile::decodeName(self.dli_fname)).absolutePath() + QLatin1Char('/')
                             + QLatin1String(JetRecords::HelperName));
}

// The file's image, taken once: a sealed memory file, so that every helper reads the same bytes
// and nothing can change them.
class Image
{
public:
    Image() : fd_(memfd_create("pulsoria-jet", MFD_CLOEXEC | MFD_ALLOW_SEALING)) {}
    ~Image()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    bool append(const char* bytes, qint64 length)
    {
        while (fd_ >= 0 && length > 0) {
            const ssize_t written = ::write(fd_, bytes, size_t(length));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return false;
            bytes += written;
            length -= written;
            size_ += written;
        }
        return fd_ >= 0;
    }
    bool seal()
    {
        return fd_ >= 0 && fcntl(fd_, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) == 0;
    }
    int fd() const { return fd_; }
    qint64 size() const { return size_; }

private:
    int fd_;
    qint64 size_ = 0;
};

// A record of the helper's, read.
struct Record
{
    RecordKind kind;
    QByteArray payload;
};

class JetPreviousDatabase final : public PreviousDatabase
{
public:
    JetPreviousDatabase(std::unique_ptr<Image> image, const PreviousJetTexts& texts)
        : image_(std::move(image)), texts_(texts)
    {
        auto helper = run({"tables"});
        for (bool first = true;; first = false) {
            const Record record = next(*helper, first);
            QDataStream in(record.payload);
            in.setVersion(JetRecords::StreamVersion);
            switch (record.kind) {
            case RecordKind::Table: {
                Table table;
                in >> table.name;
                tables_.push_back(table);
                break;
            }
            case RecordKind::Column: {
                PreviousColumn column;
                quint8 type = 0;
                in >> column.name >> type;
                if (tables_.empty() || type > quint8(T::Bytes))
                    throw damaged();
                column.type = T(type);
                tables_.back().columns.append(column);
                break;
            }
            case RecordKind::TableDamaged:
                if (tables_.empty())
                    throw damaged();
                tables_.back().damaged = true;
                break;
            case RecordKind::End:
                if (!helper->endedWell())
                    throw damaged();
                return;
            default:
                throw damaged();
            }
            if (in.status() != QDataStream::Ok || !in.atEnd())
                throw damaged();
        }
    }

    QStringList Tables() const override
    {
        QStringList names;
        for (const Table& table : tables_)
            names << table.name;
        return names;
    }

    QList<PreviousColumn> Columns(const QString& table) override { return find(table).columns; }

    void Rows(const QString& name, PreviousRows rows,
              const std::function<bool(const QList<PreviousValue>&)>& visit) override
    {
        const Table& table = find(name);
        const int course = CourseColumn(table.columns);
        auto helper = run({"rows", table.name.toUtf8()});
        QList<PreviousValue> row;
        for (bool first = true;; first = false) {
            const Record record = next(*helper, first);
            if (record.kind == RecordKind::End) {
                if (!helper->endedWell())
                    throw damaged();
                return;
            }
            if (record.kind != RecordKind::Row)
                throw damaged();
            read(record.payload, table.columns.size(), row);
            // Stopped here: the helper is killed as it goes.
            if (Selected(row, course, rows) && !visit(row))
                return;
        }
    }

private:
    struct Table
    {
        QString name;
        QList<PreviousColumn> columns;
        bool damaged = false;
    };

    PreviousDatabaseError damaged() const { return PreviousDatabaseError(texts_.damaged); }

    const Table& find(const QString& name) const
    {
        for (const Table& table : tables_) {
            if (table.name.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            // In the catalogue, yet its definition cannot be read: the file is damaged or cut.
            if (table.damaged)
                throw damaged();
            return table;
        }
        throw PreviousDatabaseError(texts_.tableMissing(name));
    }

    // The helper's own failures are told as such, never as the teacher's file.
    std::unique_ptr<HelperProcess> run(const QList<QByteArray>& arguments) const
    {
        const QByteArray program = helperPath();
        if (program.isEmpty() || access(program.constData(), X_OK) != 0)
            throw PreviousDatabaseError(texts_.helperMissing(QFile::decodeName(program)));
        auto helper = std::make_unique<HelperProcess>(program, arguments, image_->fd(),
                                                      JetRecords::waitMilliseconds(image_->size()));
        if (!helper->started())
            throw PreviousDatabaseError(texts_.helperNotStarting(QFile::decodeName(program)));
        return helper;
    }

    // The helper's next record; a Failure it tells is thrown, and so is its output ending
    // early, a record past the bound or the helper past its own (it is then killed). A helper
    // that ended with 127 before its first record never ran: the system could not start it.
    Record next(HelperProcess& helper, bool first = false) const
    {
        const std::optional<QByteArray> record = helper.next(JetRecords::recordBound(image_->size()));
        if (first && !record && helper.exitCode() == NotStarted)
            throw PreviousDatabaseError(texts_.helperNotStarting(QFile::decodeName(helperPath())));
        if (!record || record->isEmpty())
            throw damaged();
        const auto kind = RecordKind(quint8(record->at(0)));
        const QByteArray payload = record->mid(1);
        if (kind != RecordKind::Failure)
            return {kind, payload};
        QDataStream in(payload);
        in.setVersion(JetRecords::StreamVersion);
        quint8 failure = 0;
        QString table;
        qint64 row = 0;
        QString field;
        in >> failure;
        if (Failure(failure) == Failure::BadDate || Failure(failure) == Failure::TableMissing)
            in >> table >> row >> field;
        if (in.status() != QDataStream::Ok)
            throw damaged();
        switch (Failure(failure)) {
        case Failure::Unreadable:
            throw PreviousDatabaseError(texts_.unreadable);
        case Failure::TableMissing:
            throw PreviousDatabaseError(texts_.tableMissing(table));
        case Failure::BadDate:
            throw PreviousDatabaseError(texts_.badDate(table, row, field));
        case Failure::Damaged:
            break;
        }
        throw damaged();
    }

    // A Row record's values, as many as the table's columns.
    void read(const QByteArray& payload, qsizetype columns, QList<PreviousValue>& row) const
    {
        QDataStream in(payload);
        in.setVersion(JetRecords::StreamVersion);
        row.clear();
        while (!in.atEnd() && in.status() == QDataStream::Ok) {
            quint8 tag = 0;
            in >> tag;
            switch (Tag(tag)) {
            case Tag::Null:
                row.append(PreviousValue{});
                break;
            case Tag::WholeNumber: {
                qint64 number = 0;
                in >> number;
                row.append({T::WholeNumber, number});
                break;
            }
            case Tag::Real: {
                double number = 0;
                in >> number;
                row.append({T::Real, number});
                break;
            }
            case Tag::Text: {
                QByteArray utf8;
                in >> utf8;
                // An empty text is not a Null.
                row.append({T::Text, utf8.isEmpty() ? QString(QLatin1String("")) : QString::fromUtf8(utf8)});
                break;
            }
            case Tag::YesNo: {
                bool yes = false;
                in >> yes;
                row.append({T::YesNo, yes});
                break;
            }
            case Tag::DateTime: {
                qint64 day = 0;
                qint64 milliseconds = 0;
                in >> day >> milliseconds;
                if (milliseconds < 0 || milliseconds >= 86400000)
                    throw damaged();
                // The day and time as stored, in no time zone: in local time the hours would
                // move on the days the clocks change.
                row.append({T::DateTime, QDateTime(QDate::fromJulianDay(day),
                                                   QTime::fromMSecsSinceStartOfDay(int(milliseconds)), Qt::UTC)});
                break;
            }
            case Tag::Bytes: {
                QByteArray bytes;
                in >> bytes;
                row.append({T::Bytes, bytes});
                break;
            }
            default:
                throw damaged();
            }
        }
        if (in.status() != QDataStream::Ok || row.size() != columns)
            throw damaged();
    }

    std::unique_ptr<Image> image_;
    PreviousJetTexts texts_;
    std::vector<Table> tables_;
};

class JetReader final : public QObject, public PreviousJetReader
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID PreviousJetReader_iid)
    Q_INTERFACES(PreviousJetReader)

public:
    std::unique_ptr<PreviousDatabase> OpenFile(const QString& path, qint64 maxBytes, const PreviousJetTexts& texts) override
    {
        // Read once, as it stands now, at most the size it has (a regular file only: nothing
        // that waits for a writer), and only when that is within the bound: the image takes
        // memory as large as the file.
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd < 0)
            throw PreviousDatabaseError(texts.unreadable);
        const std::unique_ptr<int, void (*)(int*)> closer(new int(fd), [](int* owned) {
            ::close(*owned);
            delete owned;
        });
        struct stat status {};
        if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
            throw PreviousDatabaseError(texts.unreadable);
        if (status.st_size > maxBytes)
            throw PreviousDatabaseError(texts.tooLarge(status.st_size));
        auto image = std::make_unique<Image>();
        std::vector<char> chunk(1 << 20);
        for (qint64 left = status.st_size; left > 0;) {
            const ssize_t got = ::read(fd, chunk.data(), size_t(std::min<qint64>(left, qint64(chunk.size()))));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                throw PreviousDatabaseError(texts.unreadable);
            if (got == 0)
                break; // cut while read: what was read is judged
            if (!image->append(chunk.data(), got))
                throw PreviousDatabaseError(texts.unreadable);
            left -= got;
        }
        return open(std::move(image), texts);
    }

    std::unique_ptr<PreviousDatabase> OpenImage(const QByteArray& bytes, const PreviousJetTexts& texts) override
    {
        auto image = std::make_unique<Image>();
        if (!image->append(bytes.constData(), bytes.size()))
            throw PreviousDatabaseError(texts.unreadable);
        return open(std::move(image), texts);
    }

private:
    static std::unique_ptr<PreviousDatabase> open(std::unique_ptr<Image> image, const PreviousJetTexts& texts)
    {
        if (!image->seal())
            throw PreviousDatabaseError(texts.unreadable);
        return std::make_unique<JetPreviousDatabase>(std::move(image), texts);
    }
};

} // namespace

#include "JetReader.moc"
