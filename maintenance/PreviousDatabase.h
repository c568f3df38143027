#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtPlugin>

#include <functional>
#include <memory>
#include <stdexcept>

// A previous-version database that cannot be read (not what it claims to be, unreadable,
// a table missing). The message is meant for the user, in the program's language; the
// library's own words have gone to standard error.
class PreviousDatabaseError : public std::runtime_error
{
public:
    explicit PreviousDatabaseError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message)
    {
    }
    QString Description() const { return message_; }

private:
    QString message_;
};

// One value of a previous-version row. The variant holds qint64 (WholeNumber), double (Real),
// QString (Text), bool (YesNo), QDateTime (DateTime: its date() and time() are the values stored,
// whatever the workstation's time zone) or QByteArray (Bytes); null for Null.
struct PreviousValue
{
    enum class Type { Null, WholeNumber, Real, Text, YesNo, DateTime, Bytes };
    Type type = Type::Null;
    QVariant value;
};

struct PreviousColumn
{
    QString name;
    PreviousValue::Type type = PreviousValue::Type::Text;
};

// Which rows of a table are read.
enum class PreviousRows { All, CourseFiveOnwards };

// Read-only access to the database of the previous version: an Access (Jet) file through
// the Access plug-in (libmdb) or an SQLite file. Names are matched without case. Nothing is
// ever written.
class PreviousDatabase
{
public:
    virtual ~PreviousDatabase() = default;

    // Opens the file by its signature; throws PreviousDatabaseError with a clear message for
    // anything that is neither a Jet/ACE database nor an SQLite database (and for a Jet one
    // when the Access plug-in is not installed), and for a file larger than MaxFileBytes.
    static std::unique_ptr<PreviousDatabase> Open(const QString& path);

    // The largest file read (an Access database cannot be larger), and what a larger one of
    // `bytes` is told.
    static constexpr qint64 MaxFileBytes = qint64(2) * 1024 * 1024 * 1024;
    static QString TooLargeText(qint64 bytes);

    virtual QStringList Tables() const = 0;
    bool HasTable(const QString& table) const { return Tables().contains(table, Qt::CaseInsensitive); }
    // Throws PreviousDatabaseError when the table is missing.
    virtual QList<PreviousColumn> Columns(const QString& table) = 0;
    // Calls `visit` with each row (values in the order of Columns) until it returns false.
    // CourseFiveOnwards keeps only rows whose CURSO column is 5 or more.
    virtual void Rows(const QString& table, PreviousRows rows,
                      const std::function<bool(const QList<PreviousValue>&)>& visit) = 0;

    // The source kind a file's first bytes announce.
    enum class Kind { Unknown, Jet, Sqlite };
    static Kind KindOf(const QByteArray& header);

protected:
    // The index of CURSO among the columns, or -1.
    static int CourseColumn(const QList<PreviousColumn>& columns)
    {
        for (int i = 0; i < columns.size(); ++i)
            if (columns[i].name.compare(QLatin1String("CURSO"), Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
    // Whether a row passes the selection.
    static bool Selected(const QList<PreviousValue>& row, int courseColumn, PreviousRows rows)
    {
        if (rows == PreviousRows::All)
            return true;
        if (courseColumn < 0 || courseColumn >= row.size() || row[courseColumn].value.isNull())
            return false;
        return row[courseColumn].value.toDouble() >= 5;
    }
};

// What the Access plug-in tells the user, in the program's language (the plug-in has no
// catalogue of its own).
struct PreviousJetTexts
{
    QString unreadable;                                  // not an Access file that can be read
    std::function<QString(const QString&)> tableMissing; // the table's name
    QString damaged;                                     // a page or a table cannot be read whole
    // A date that cannot be read: the table's name, the row (from 1) and the field's name.
    std::function<QString(const QString&, qint64, const QString&)> badDate;
    // The plug-in's helper program (its path) is missing or may not be run; is there but cannot
    // start (the system cannot run it, or a library it needs is missing: it ends with 127).
    std::function<QString(const QString&)> helperMissing;
    std::function<QString(const QString&)> helperNotStarting;
    // A file larger than the bound OpenFile is given (its size in bytes).
    std::function<QString(qint64)> tooLarge;
};

// The Access plug-in's instance (Plugins::load<PreviousJetReader>("jet")): opens Jet files; a
// file larger than `maxBytes` is refused before a byte of it is taken into memory. Both throw
// PreviousDatabaseError, with the given texts, for what cannot be read; the reader
// it gives throws the same from Columns and Rows: a page the table's map names that is not one
// of its data pages or lies past the file's end, rows fewer than its pages hold or than it
// declares, a memo or OLE value that does not add up, a file cut short, a date out of Jet's
// range, and whatever makes libmdb run past its bounds of memory and time (it runs in a helper
// program, never in this one). Nothing read before such an error may be used.
class PreviousJetReader
{
public:
    virtual ~PreviousJetReader() = default;
    virtual std::unique_ptr<PreviousDatabase> OpenFile(const QString& path, qint64 maxBytes,
                                                       const PreviousJetTexts& texts) = 0;
    // A file image held in memory (the tests').
    virtual std::unique_ptr<PreviousDatabase> OpenImage(const QByteArray& image, const PreviousJetTexts& texts) = 0;
};

#define PreviousJetReader_iid "org.pulsoria.PreviousJetReader/3"
Q_DECLARE_INTERFACE(PreviousJetReader, PreviousJetReader_iid)

// The Jet reader, exposed for the tests: opens a file image held in memory.
std::unique_ptr<PreviousDatabase> OpenJetBuffer(const QByteArray& image);
