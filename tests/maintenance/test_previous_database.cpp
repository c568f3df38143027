// The read-only reader of the previous version's database: the SQLite source, and the Access
// (Jet) reader on files written here to Jet 4's format: whole files read whole, damaged ones
// refused whole.
#include "maintenance/PreviousDatabase.h"

#include "maintenance/ImportValues.h"

#include "core/Plugins.h"
#include "support/JetFile.h"
#include "support/LocalTimeZone.h"
#include "plugins/jet/JetRecords.h"

#include <QDir>
#include <QFile>
#include <QPluginLoader>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Runs the statements on a SQLite file at `path`, creating the file if there is none. A QVERIFY
// that fails in a helper returns from the helper only; the failure counts against the test that is
// running.
void runSql(const QString& path, const QStringList& statements)
{
    // Qt keeps connections in a list by name, so the name must be free again before the next call.
    const QString name = QStringLiteral("previous-fixture");
    {
        // The braces end the life of `db` and of each query before removeDatabase: Qt warns that
        // the connection is still in use, and leaves its queries unusable, if a handle outlives
        // it.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        QVERIFY(db.open());
        for (const QString& sql : statements) {
            QSqlQuery query(db);
            QVERIFY2(query.exec(sql), qPrintable(sql));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// Replaces what the file held; the bytes are flushed and the file closed when `file` goes out of
// scope.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The first 32 bytes of a Jet file and nothing more: 4 bytes (0, 1, 0, 0), the 15 characters of
// the name and 13 zeros. Enough to pass for Access at first sight, with no page behind it.
QByteArray jetHeader()
{
    QByteArray header(4, '\0');
    header[0] = 0;
    header[1] = 1;
    return header + QByteArrayLiteral("Standard Jet DB") + QByteArray(13, '\0');
}

// A table of every kind of column the previous version's tables use.
JetFile::Table jetTable(const QList<QVariantList>& rows)
{
    using JT = JetFile::Type;
    return {QStringLiteral("Ejercicios"),
            {{QStringLiteral("Curso"), JT::Long},
             {QStringLiteral("Comentario"), JT::Text},
             {QStringLiteral("Activo"), JT::YesNo},
             {QStringLiteral("tiempo"), JT::DateTime},
             {QStringLiteral("Velocidad"), JT::Double},
             {QStringLiteral("Texto"), JT::Memo},
             {QStringLiteral("foto"), JT::Ole},
             {QStringLiteral("Nivel"), JT::Integer}},
            rows};
}

// Keeps the low 16 bits only: 0x12345 gives the bytes 45 23. The wide parameter spares the callers
// a cast.
QByteArray le16(quint32 value)
{
    QByteArray bytes(2, '\0');
    qToLittleEndian<quint16>(quint16(value), bytes.data());
    return bytes;
}

QByteArray le32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian<quint32>(value, bytes.data());
    return bytes;
}

// A record of a property block: its length (`claimed`, or the record's own), its type, its bytes.
QByteArray propertyRecord(quint16 type, const QByteArray& bytes, std::optional<quint32> claimed = std::nullopt)
{
    // The 6 is the record's own head, 4 bytes of length and 2 of type, so a record without bytes
    // has length 6. A `claimed` length changes only what the head says; the bytes that follow stay
    // as they are.
    return le32(claimed.value_or(quint32(6 + bytes.size()))) + le16(type) + bytes;
}

// A table's properties as Access keeps them (a KKD block): a record of the names used, then a
// record of one set of values, here a whole number named Caption.
QByteArray propertyNames()
{
    // Seven letters, each widened to two bytes, make 14; with the two bytes of their count the
    // content is 16 bytes and the whole record 22. Widening byte by byte is right for ASCII names
    // only.
    const QByteArray name = QStringLiteral("Caption").toUtf8();
    QByteArray utf16;
    for (const char c : name)
        utf16 += le16(quint32(c));
    return propertyRecord(0x80, le16(quint32(utf16.size())) + utf16);
}

QByteArray propertyValues(std::optional<quint32> claimed = std::nullopt)
{
    // The leading 12 is the length of this value, itself included: 2 + 1 + 1 + 2 + 2 + 4. The
    // le16(4) counts the four bytes of the number 42 that close it.
    const QByteArray value = le16(12) + QByteArray(1, '\0') + QByteArray(1, char(0x04)) + le16(0) + le16(4) + le32(42);
    // The inner length also counts itself: 6 bytes of head and the value's 12 make 18. With the 6
    // of propertyRecord the record takes 24 bytes, unless `claimed` says otherwise.
    return propertyRecord(0x00, le16(quint32(6 + value.size())) + le16(0) + le16(0) + value, claimed);
}

// A sound block of 4 + 22 + 24 = 50 bytes; the damaged cases build on the same pieces.
QByteArray properties()
{
    return QByteArrayLiteral("KKD") + QByteArray(1, '\0') + propertyNames() + propertyValues();
}

// Gathers a table through the row callback, which answers true every time to go on to the next
// row. If Rows throws, the rows gathered so far are lost with the exception, so a caller gets the
// whole table or none of it.
QList<QList<PreviousValue>> allRows(PreviousDatabase& db, const QString& table)
{
    QList<QList<PreviousValue>> all;
    db.Rows(table, PreviousRows::All, [&](const QList<PreviousValue>& row) {
        all << row;
        return true;
    });
    return all;
}

// A memo of `length` characters, not all of them Latin-1.
QString longText(int length)
{
    // The text depends on `length` alone, so a test can build it again to compare. Position 0
    // divides by both 97 and 89 and gets ñ, as that test comes first; 89 gets €, 97 gets ñ, and
    // the rest run through the alphabet. The euro sign is outside Latin-1, so one byte per
    // character cannot hold the text.
    QString text;
    text.reserve(length);
    for (int i = 0; i < length; ++i)
        text += i % 97 == 0 ? QChar(0x00F1) : i % 89 == 0 ? QChar(0x20AC) : QChar(u'a' + i % 26);
    return text;
}

// Many rows of a second table, for its data to span pages.
JetFile::Table manyRows(int count)
{
    JetFile::Table table{QStringLiteral("Ejer_alum"),
                         {{QStringLiteral("Alumno"), JetFile::Type::Long},
                          {QStringLiteral("fecha"), JetFile::Type::DateTime},
                          {QStringLiteral("Texto"), JetFile::Type::Text}},
                         {}};
    // Each row can be told from its number: row i holds i, the date i days after 4 March 2005 and
    // forty times one letter. A row lost, repeated or out of place shows in its values.
    for (int i = 0; i < count; ++i)
        table.rows.append({i, QDateTime(QDate(2005, 3, 4), QTime(0, 0)).addDays(i), QString(40, QChar(u'a' + i % 26))});
    return table;
}

// User and system time together, as the processor bound counts both.
double seconds(const rusage& usage)
{
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The test's own bound while it reads a damaged file, so that a reader that lost its bounds
// fails the test instead of taking the machine: the test is killed past a minute of processor
// time or refused memory past a gigabyte more than it has (soft bounds only, which its
// helpers inherit and may set lower); helpers that took more than their own bounds allow fail it.
class ReaderBound
{
public:
    ReaderBound()
    {
        // The state on entry: the time of helpers that ended earlier, to be subtracted later, and
        // the limits that the destructor puts back.
        getrusage(RUSAGE_CHILDREN, &helpers_);
        getrlimit(RLIMIT_AS, &memory_);
        getrlimit(RLIMIT_CPU, &time_);
        QFile statm(QStringLiteral("/proc/self/statm"));
        // The first figure of statm is the whole virtual size in pages, the same measure RLIMIT_AS
        // limits. If it cannot be read it counts as 0, and the bound is then one gigabyte in all.
        const qint64 pages = statm.open(QIODevice::ReadOnly) ? statm.readLine().split(' ').value(0).toLongLong() : 0;
        rlimit memory = memory_;
        // A soft limit above the hard one is refused by setrlimit, hence the minimum. An unlimited
        // hard limit is the largest rlim_t, so the computed figure wins there.
        memory.rlim_cur = std::min<rlim_t>(memory_.rlim_max, rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(1) << 30));
        setrlimit(RLIMIT_AS, &memory);
        rusage used{};
        getrusage(RUSAGE_SELF, &used);
        rlimit time = time_;
        // RLIMIT_CPU counts from the start of the process, not from this call, so the time already
        // spent is added: after 12 seconds of earlier tests the limit is 72.
        time.rlim_cur = std::min<rlim_t>(time_.rlim_max, rlim_t(used.ru_utime.tv_sec + used.ru_stime.tv_sec) + 60);
        setrlimit(RLIMIT_CPU, &time);
    }
    // Gives the later tests their limits back. This can be done because only the soft limits were
    // lowered; a process without privileges cannot raise a hard limit again.
    ~ReaderBound()
    {
        setrlimit(RLIMIT_AS, &memory_);
        setrlimit(RLIMIT_CPU, &time_);
    }
    // A copy would put the limits back when it ended, while the first object still counted on
    // them.
    ReaderBound(const ReaderBound&) = delete;
    ReaderBound& operator=(const ReaderBound&) = delete;

    // Whether the helpers ended since kept well within their own bounds (processor time and
    // memory, whatever the machine's load).
    bool helpersKeptTheirBounds() const
    {
        // Covers only children that have ended and been waited for, so ask after the reader is
        // done with its helpers.
        rusage helpers{};
        getrusage(RUSAGE_CHILDREN, &helpers);
        // The time is the difference since construction, but ru_maxrss is a high-water mark: the
        // largest single child of the whole test run so far, not a sum. Linux gives it in
        // kilobytes, so 768 * 1024 is 768 megabytes.
        return seconds(helpers) - seconds(helpers_) < 30 && helpers.ru_maxrss < 768 * 1024;
    }

private:
    rusage helpers_{};
    rlimit memory_{};
    rlimit time_{};
};

} // namespace

// QtTest runs each private slot as a test, and a slot whose name ends in _data first, to fill the
// rows the test of that name is run with. The class has no fields: each test builds its own
// database, in a temporary folder or in memory, so the order of the tests does not matter.
class TestPreviousDatabase : public QObject
{
    Q_OBJECT

private slots:
    // The SQLite file bears the name of an Access one, so this passes only if the format is told
    // from the content. Tables are asked for in other letter cases than they were created in, to
    // hold lookups to ignoring case.
    void sqliteSourceGivesTypedRows()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("PULSORIA.MDB"));
        runSql(path, {
            "CREATE TABLE Cursos (CURSO INTEGER, Nombre TEXT, Activo BOOLEAN, Alta DATETIME, "
            "Nota DOUBLE, Foto BLOB)",
            "INSERT INTO Cursos VALUES (4, 'cuatro', 1, '2004-05-06 07:08:09', 1.5, x'0102')",
            "INSERT INTO Cursos VALUES (5, 'cinco', 0, NULL, NULL, NULL)",
            "INSERT INTO Cursos VALUES (12, 'doce', 1, '2005-01-02T03:04:05', 2, NULL)",
        });
        // The bytes before opening, compared at the end to show that reading changes nothing in
        // the file.
        const QByteArray before = [&] {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();

        auto db = PreviousDatabase::Open(path);
        QVERIFY(db->HasTable(QStringLiteral("CURSOS")));
        QVERIFY(!db->HasTable(QStringLiteral("Alumnos")));
        const QList<PreviousColumn> columns = db->Columns(QStringLiteral("cursos"));
        QCOMPARE(columns.size(), 6);
        using T = PreviousValue::Type;
        QCOMPARE(columns[0].type, T::WholeNumber);
        QCOMPARE(columns[1].type, T::Text);
        QCOMPARE(columns[2].type, T::YesNo);
        QCOMPARE(columns[3].type, T::DateTime);
        QCOMPARE(columns[4].type, T::Real);
        QCOMPARE(columns[5].type, T::Bytes);

        QList<QList<PreviousValue>> all;
        db->Rows(QStringLiteral("Cursos"), PreviousRows::All, [&](const QList<PreviousValue>& row) {
            all << row;
            return true;
        });
        QCOMPARE(all.size(), 3);
        // SQLite stores the 1 as an integer; the column's declared type is what makes it a yes/no
        // value.
        QCOMPARE(all[0][2].value, QVariant(true));
        // The two dates are stored as text, one with a space and one with a T between date and
        // time. Both must come back as UTC with the figures unchanged.
        QCOMPARE(all[0][3].value.toDateTime(), QDateTime(QDate(2004, 5, 6), QTime(7, 8, 9), Qt::UTC));
        QCOMPARE(all[2][3].value.toDateTime(), QDateTime(QDate(2005, 1, 2), QTime(3, 4, 5), Qt::UTC));
        QCOMPARE(all[0][5].value.toByteArray(), QByteArray("\x01\x02"));
        // An empty field has the type Null whatever its column's type, so a reader of values must
        // look at the type before the value.
        QCOMPARE(all[1][3].type, T::Null);

        QList<qint64> courses;
        // Of the courses 4, 5 and 12 the last two are wanted. The 12 shows that courses are
        // compared as numbers: as text, "12" comes before "5" and would be dropped.
        db->Rows(QStringLiteral("CURSOS"), PreviousRows::CourseFiveOnwards, [&](const QList<PreviousValue>& row) {
            courses << row[0].value.toLongLong();
            return true;
        });
        QCOMPARE(courses, (QList<qint64>{5, 12}));

        QVERIFY_THROWS_EXCEPTION(PreviousDatabaseError, db->Rows(QStringLiteral("Alumnos"), PreviousRows::All,
                                                                 [](const QList<PreviousValue>&) { return true; }));
        // The reader is closed before the file is compared, so that anything written on closing
        // would show too.
        db.reset();
        QFile after(path);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), before);
    }

    // One row for each way of failing: no known header, no bytes at all, and a right header with
    // nothing or rubbish after it.
    void whatIsNotADatabaseIsRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("text") << QByteArray("hola, esto no es una base de datos\n");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("jet header only") << jetHeader();
        QTest::newRow("jet header, junk") << jetHeader() + QByteArray(8192, '\x7f');
        // The literal's explicit \0 belongs to it: SQLite's header string is 16 bytes, ending in a
        // zero.
        QTest::newRow("sqlite header, junk") << QByteArrayLiteral("SQLite format 3\0") + QByteArray(4096, '\x55');
    }

    void whatIsNotADatabaseIsRefused()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("PULSORIA.MDB"));
        writeFile(path, bytes);
        // Either call may be the one to refuse. SQLite reads little of a file until it is first
        // queried, so the list of tables is asked for as well as the opening.
        try {
            auto db = PreviousDatabase::Open(path);
            db->Tables();
            QFAIL("accepted");
        } catch (const PreviousDatabaseError& error) {
            QVERIFY(!error.Description().isEmpty());
        }
    }

    void jetAdapterRefusesBuffers()
    {
        QVERIFY_THROWS_EXCEPTION(PreviousDatabaseError, OpenJetBuffer(QByteArray("SQLite format 3")));
        QVERIFY_THROWS_EXCEPTION(PreviousDatabaseError, OpenJetBuffer(jetHeader()));
    }

    // The counterpart of the damaged files below: everything the writer puts in must come out,
    // over values of each type, Nulls, and two tables of which one spans several pages.
    void accessFileGivesTypedRowsWhole()
    {
        // Far larger than a page, and longer than a 16-bit length can tell.
        const QByteArray picture(70'000, '\x5a');
        // Each row is in the order of jetTable's columns, and a QVariant() stands for Null. The
        // byte strings with a zero inside need their explicit length, or they would end at it.
        const QList<QVariantList> rows{
            {4, QString(QLatin1String("")), true, QDateTime(QDate(2004, 5, 6), QTime(7, 8, 9)), 1.5, QStringLiteral("Hola"),
             QByteArray("\x01\x00\x02", 3), 3},
            {5, QStringLiteral("cinco ñ"), false, QVariant(), QVariant(), longText(1'500), picture, QVariant()},
            {12, QVariant(), true, QDateTime(QDate(1899, 12, 30), QTime(0, 1, 30)), -2.25, longText(40'000), QVariant(), -7},
        };
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("PULSORIA.MDB"));
        JetFile::Table ejercicios = jetTable(rows);
        // A sound property block, so that refusing the looping ones cannot be done by refusing
        // them all.
        ejercicios.properties = properties();
        writeFile(path, JetFile::write({ejercicios, manyRows(300)}).bytes);

        auto db = PreviousDatabase::Open(path);
        // The catalogue's own table, MSysObjects, is in the file but not in the list.
        QCOMPARE(db->Tables(), (QStringList{"Ejercicios", "Ejer_alum"}));
        using T = PreviousValue::Type;
        QList<T> types;
        for (const PreviousColumn& column : db->Columns(QStringLiteral("EJERCICIOS")))
            types << column.type;
        // Long and Integer both give whole numbers, and Text and Memo both give text: the reader's
        // types are fewer than Jet's.
        QCOMPARE(types, (QList<T>{T::WholeNumber, T::Text, T::YesNo, T::DateTime, T::Real, T::Text, T::Bytes, T::WholeNumber}));

        const QList<QList<PreviousValue>> all = allRows(*db, QStringLiteral("Ejercicios"));
        QCOMPARE(all.size(), 3);
        QCOMPARE(all[0][0].value, QVariant(qint64(4)));
        // An empty text is not a Null.
        QCOMPARE(all[0][1].type, T::Text);
        // Qt holds a null QString equal to an empty one, so this line alone would not tell the two
        // apart; the type checked above does.
        QCOMPARE(all[0][1].value.toString(), QString());
        QCOMPARE(all[0][2].value, QVariant(true));
        QCOMPARE(all[0][3].value.toDateTime(), QDateTime(QDate(2004, 5, 6), QTime(7, 8, 9), Qt::UTC));
        QCOMPARE(all[0][4].value.toDouble(), 1.5);
        QCOMPARE(all[0][5].value.toString(), QStringLiteral("Hola"));
        QCOMPARE(all[0][6].value.toByteArray(), QByteArray("\x01\x00\x02", 3));
        QCOMPARE(all[0][7].value, QVariant(qint64(3)));
        QCOMPARE(all[1][1].value.toString(), QStringLiteral("cinco ñ"));
        QCOMPARE(all[1][2].value, QVariant(false));
        QCOMPARE(all[1][3].type, T::Null);
        QCOMPARE(all[1][4].type, T::Null);
        // Memos and OLE values whole, however long: in the row, on one page, on a chain of pages.
        QCOMPARE(all[1][5].value.toString(), longText(1'500));
        QCOMPARE(all[1][6].value.toByteArray(), picture);
        QCOMPARE(all[1][7].type, T::Null);
        QCOMPARE(all[2][1].type, T::Null);
        QCOMPARE(all[2][3].value.toDateTime(), QDateTime(QDate(1899, 12, 30), QTime(0, 1, 30), Qt::UTC));
        QCOMPARE(all[2][4].value.toDouble(), -2.25);
        // The length goes first, so that a memo cut short fails with two numbers and not with two
        // long texts.
        QCOMPARE(all[2][5].value.toString().size(), 40'000);
        QCOMPARE(all[2][5].value.toString(), longText(40'000));
        QCOMPARE(all[2][6].type, T::Null);
        // A 16-bit field widened to 64 bits must keep its sign.
        QCOMPARE(all[2][7].value, QVariant(qint64(-7)));

        const QList<QList<PreviousValue>> many = allRows(*db, QStringLiteral("ejer_alum"));
        QCOMPARE(many.size(), 300);
        QCOMPARE(many[299][0].value, QVariant(qint64(299)));
        // The last row of a table that spans pages, 299 days after 4 March 2005: 28 December 2005.
        QCOMPARE(many[299][1].value.toDateTime(), QDateTime(QDate(2005, 3, 4), QTime(0, 0), Qt::UTC).addDays(299));

        QList<qint64> courses;
        db->Rows(QStringLiteral("Ejercicios"), PreviousRows::CourseFiveOnwards, [&](const QList<PreviousValue>& row) {
            courses << row[0].value.toLongLong();
            return true;
        });
        QCOMPARE(courses, (QList<qint64>{5, 12}));
        QVERIFY_THROWS_EXCEPTION(PreviousDatabaseError, allRows(*db, QStringLiteral("Alumnos")));
    }

    // A date is read from the day number stored, whatever libmdb makes of it; one outside Jet's
    // years 100 to 9999 is refused, naming its table, row and field.
    void accessDatesFromTheirDayNumber_data()
    {
        // The whole part counts days from 30 December 1899 and the fraction is the time of day,
        // counted forwards even when the number is negative. So -1.25 is one day back and then
        // 06:00, not 18:00 two days back, and -0.5 is noon of the first day, just as 0.5 is.
        QTest::addColumn<double>("stored");
        QTest::addColumn<QDateTime>("read"); // invalid: refused
        QTest::newRow("the first day") << 0.0 << QDateTime(QDate(1899, 12, 30), QTime(0, 0));
        QTest::newRow("a time on the first day") << 0.75 << QDateTime(QDate(1899, 12, 30), QTime(18, 0));
        QTest::newRow("the day before, 06:00") << -1.25 << QDateTime(QDate(1899, 12, 29), QTime(6, 0));
        QTest::newRow("half a day before the first") << -0.5 << QDateTime(QDate(1899, 12, 30), QTime(12, 0));
        QTest::newRow("1 January 1800") << -36522.0 << QDateTime(QDate(1800, 1, 1), QTime(0, 0));
        QTest::newRow("1 January 100") << -657434.0 << QDateTime(QDate(100, 1, 1), QTime(0, 0));
        QTest::newRow("31 December 9999, noon") << 2958465.5 << QDateTime(QDate(9999, 12, 31), QTime(12, 0));
        // One day beyond each end of the range, while the rows above hold the first day and the
        // last noon that are still accepted.
        QTest::newRow("before the year 100") << -657435.0 << QDateTime();
        QTest::newRow("after the year 9999") << 2958466.0 << QDateTime();
        // Every comparison with NaN is false, so a check that only asks whether a number is too
        // small or too large lets it through.
        QTest::newRow("not a number") << std::nan("") << QDateTime();
    }

    void accessDatesFromTheirDayNumber()
    {
        QFETCH(double, stored);
        QFETCH(QDateTime, read);
        JetFile::Table table = jetTable({});
        // The stored number goes in the second of three rows and its neighbours are sound, so the
        // message must say row 2, counting from one.
        for (int i = 0; i < 3; ++i)
            table.rows.append({5, QStringLiteral("fila"), true, i == 1 ? QVariant(stored) : QVariant(1.0), 0.0,
                               QVariant(), QVariant(), 1});
        auto db = OpenJetBuffer(JetFile::write({table}).bytes);
        // Both outcomes are held to the row: a date that should be refused fails as "accepted"
        // when reading succeeds, and a refusal fails where a date was expected.
        try {
            const QList<QList<PreviousValue>> all = allRows(*db, QStringLiteral("Ejercicios"));
            QVERIFY2(read.isValid(), "accepted");
            QCOMPARE(all[1][3].type, PreviousValue::Type::DateTime);
            QCOMPARE(all[1][3].value.toDateTime(), QDateTime(read.date(), read.time(), Qt::UTC));
        } catch (const PreviousDatabaseError& error) {
            QVERIFY2(!read.isValid(), qPrintable(error.Description()));
            QVERIFY2(error.Description().contains(QStringLiteral("(tabla Ejercicios, fila 2, campo tiempo)")),
                     qPrintable(error.Description()));
        }
    }

    // A date-time reads as it is stored whatever the workstation's time zone, also on the days
    // the clocks change (in Madrid, 27 March and 30 October 2005) and in the hour that is skipped
    // or lived twice; the import writes the same figures.
    void accessDatesOnTheDaysTheClocksChange_data()
    {
        QTest::addColumn<QDateTime>("stored");
        QTest::addColumn<QString>("imported");
        QTest::newRow("clocks forward, 10:11:12") << QDateTime(QDate(2005, 3, 27), QTime(10, 11, 12))
                                                  << QStringLiteral("2005-03-27T10:11:12");
        QTest::newRow("clocks back, 10:11:12") << QDateTime(QDate(2005, 10, 30), QTime(10, 11, 12))
                                               << QStringLiteral("2005-10-30T10:11:12");
        QTest::newRow("the hour skipped") << QDateTime(QDate(2005, 3, 27), QTime(2, 30))
                                          << QStringLiteral("2005-03-27T02:30:00");
        QTest::newRow("the hour lived twice") << QDateTime(QDate(2005, 10, 30), QTime(2, 30))
                                              << QStringLiteral("2005-10-30T02:30:00");
    }
    void accessDatesOnTheDaysTheClocksChange()
    {
        QFETCH(QDateTime, stored);
        QFETCH(QString, imported);
        // A zone with clock changes has to be in force here: in UTC a reader that went through
        // local time would pass unnoticed.
        const LocalTimeZone madrid("Europe/Madrid");
        if (!madrid.available())
            QSKIP("the system has no time zone data for Europe/Madrid");
        // The zone is in force: that day's local midnight plus ten hours is eleven o'clock.
        QCOMPARE(QDateTime(QDate(2005, 3, 27), QTime(0, 0)).addSecs(10 * 3600).time(), QTime(11, 0));

        JetFile::Table table = jetTable({});
        table.rows.append({5, QStringLiteral("fila"), true, stored, 0.0, QVariant(), QVariant(), 1});
        auto db = OpenJetBuffer(JetFile::write({table}).bytes);
        const QList<QList<PreviousValue>> all = allRows(*db, QStringLiteral("Ejercicios"));
        const QDateTime read = all[0][3].value.toDateTime();
        // Date and time are compared apart because the value read is in UTC and the stored one in
        // local time; comparing the two QDateTime would compare moments, not figures.
        QCOMPARE(read.date(), stored.date());
        QCOMPARE(read.time(), stored.time());
        QCOMPARE(importedValue(all[0][3], ImportColumnKind::Plain).toString(), imported);
        // A column of kind Date keeps only the day, the first ten characters: 2005-03-27.
        QCOMPARE(importedValue(all[0][3], ImportColumnKind::Date).toString(), imported.left(10));
    }

    // Damage libmdb would read past (with a warning on its standard error, or none): refused whole.
    void damagedAccessFileIsRefused_data()
    {
        // The strings are matched one by one in the test. "catalogue" has no branch of its own
        // there: it falls to the last one, so a misspelt name would zero the catalogue's page
        // unnoticed.
        QTest::addColumn<QString>("damage");
        QTest::newRow("a data page zeroed") << "zero";
        QTest::newRow("a data page's type byte") << "type";
        QTest::newRow("a data page of another table") << "owner";
        QTest::newRow("cut at a page's end, inside the table") << "cut";
        QTest::newRow("cut inside a page") << "cut inside";
        QTest::newRow("a row count above the rows") << "count";
        QTest::newRow("a row that cannot be taken apart") << "row";
        QTest::newRow("a catalogue row that cannot be taken apart") << "catalogue row";
        QTest::newRow("a memo's page zeroed") << "memo page";
        QTest::newRow("a memo's chain cut short") << "memo chain";
        QTest::newRow("a memo's chain back on itself") << "memo loop";
        QTest::newRow("the catalogue's data page zeroed") << "catalogue";
        // libmdb would loop on these without end: growing until the machine swaps, or writing
        // warnings as long as it is let.
        QTest::newRow("a table's properties looping, growing") << "properties loop";
        QTest::newRow("a table's properties looping") << "properties loop, nothing grows";
        QTest::newRow("a table's properties on a chain back on itself") << "properties chain loop";
    }

    void damagedAccessFileIsRefused()
    {
        QFETCH(QString, damage);
        // The memo's 20,000 characters take 40,000 bytes at two each, in pieces of 4,000: the
        // chain of ten that the memo cases damage.
        JetFile::Table table = jetTable({{5, QStringLiteral("memo"), true, QVariant(), 0.0, longText(20'000), QVariant(), 1}});
        // The property cases are built into the table before the file is written; all the others
        // change bytes of a sound file afterwards. For the chain case the last record is padded to
        // bring the block to 8,000 bytes, two pieces of 4,000: 50 of sound block, 6 of head and
        // 7,944 of filling.
        const QByteArray kkd = QByteArrayLiteral("KKD") + QByteArray(1, '\0');
        if (damage == QStringLiteral("properties loop")) // a record of values that claims no length
            table.properties = kkd + propertyNames() + propertyValues(0);
        else if (damage == QStringLiteral("properties loop, nothing grows")) // a record of no length
            table.properties = kkd + propertyRecord(0x99, {}, 0);
        else if (damage == QStringLiteral("properties chain loop")) // long enough for a chain of two pieces
            table.properties = properties() + propertyRecord(0x99, QByteArray(8000 - properties().size() - 6, '\x20'));
        JetFile::File file = JetFile::write({table, manyRows(400)});
        const QList<int> pages = file.dataPages.value(QStringLiteral("Ejer_alum"));
        // With four pages or more the middle one is neither the first nor the last, so the damage
        // has sound pages on both sides.
        QVERIFY(pages.size() >= 4);
        const int middle = pages[pages.size() / 2];
        // Where the page starts in the file. The offsets added to it below are those of a Jet 4
        // data page: the type in byte 0, the owner's definition page from byte 4 and the rows'
        // two-byte starts from byte 14.
        const qsizetype at = qsizetype(middle) * JetFile::PageSize;
        // The memo's chain of ten pieces, written just before its row's page.
        const int memoFirst = file.dataPages.value(QStringLiteral("Ejercicios")).first() - 10;
        // Worked values: the row count is 400, 0x190, so adding one to its low byte gives 401 with
        // no carry. A high byte of 0x1F puts a row's start at 7,936 or more, past a page of 4,096.
        // A piece fills the last 4,004 bytes of its page, 4 naming the next piece and 4,000 of
        // data; the name is the page number shifted by 8, with row 0 in the low byte, and all
        // zeros end the chain, here after 8,000 of 40,000 bytes.
        if (damage == QStringLiteral("zero"))
            file.zeroPage(middle);
        else if (damage == QStringLiteral("type"))
            file.bytes[at] = char(0x04);
        else if (damage == QStringLiteral("owner"))
            file.bytes[at + 4] = char(file.definitionPage.value(QStringLiteral("Ejercicios")));
        else if (damage == QStringLiteral("cut"))
            file.bytes.truncate(at);
        else if (damage == QStringLiteral("cut inside"))
            file.bytes.truncate(at + 100);
        else if (damage == QStringLiteral("count")) // the definition declares one row more
            file.bytes[qsizetype(file.definitionPage.value(QStringLiteral("Ejer_alum"))) * JetFile::PageSize + 16] += 1;
        else if (damage == QStringLiteral("row")) // the first row's start past the page
            file.bytes[at + 14 + 1] = char(0x1F);
        else if (damage == QStringLiteral("catalogue row")) // the first table's row, which then passes for missing
            file.bytes[qsizetype(file.dataPages.value(QStringLiteral("MSysObjects")).first()) * JetFile::PageSize + 14 + 1] =
                char(0x1F);
        else if (damage == QStringLiteral("memo page"))
            file.zeroPage(memoFirst + 2);
        else if (damage == QStringLiteral("memo chain")) // the second piece names no next one
            file.bytes.replace(qsizetype(memoFirst + 1) * JetFile::PageSize + JetFile::PageSize - 4004, 4,
                               QByteArray(4, '\0'));
        else if (damage == QStringLiteral("memo loop")) // the second piece names the first
            file.bytes.replace(qsizetype(memoFirst + 1) * JetFile::PageSize + JetFile::PageSize - 4004, 4,
                               le32(quint32(memoFirst) << 8));
        else if (damage == QStringLiteral("properties chain loop")) { // the same, in the catalogue's row
            // The two pieces of the properties lie just before the catalogue's data page, so the
            // second is made to name the first.
            const int propertiesFirst = file.dataPages.value(QStringLiteral("MSysObjects")).first() - 2;
            file.bytes.replace(qsizetype(propertiesFirst + 1) * JetFile::PageSize + JetFile::PageSize - 4004, 4,
                               le32(quint32(propertiesFirst) << 8));
        } else if (!damage.startsWith(QStringLiteral("properties")))
            file.zeroPage(file.dataPages.value(QStringLiteral("MSysObjects")).first());

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("PULSORIA.MDB"));
        writeFile(path, file.bytes);
        // Declared outside the try block, so the limits hold through the whole reading and the
        // object is still there for the check after it.
        const ReaderBound bound;
        try {
            auto db = PreviousDatabase::Open(path);
            // Both tables are read in full, columns and rows, because the damage is in one or the
            // other, or in the catalogue, according to the case.
            for (const QString& name : {QStringLiteral("Ejercicios"), QStringLiteral("Ejer_alum")}) {
                db->Columns(name);
                allRows(*db, name);
            }
            QFAIL("accepted");
        } catch (const PreviousDatabaseError& error) {
            // The message must name the file and call it damaged as a whole, whichever table or
            // page was hit.
            const QString named = QStringLiteral("«%1» está dañada").arg(QDir::toNativeSeparators(path));
            QVERIFY2(error.Description().contains(named), qPrintable(error.Description()));
        }
        // Reached only after a refusal, as a QFAIL returns from the test: being refused is not
        // enough if a helper ran far to get there.
        QVERIFY(bound.helpersKeptTheirBounds());
    }

    // The Access reader's own helper program missing, not to be run, or unable to start is
    // told as such, with its path: never as the part not installed, nor as the teacher's file
    // damaged. The plug-in is a copy in a folder of its own, the helper beside it as the row says.
    void helperFailuresAreToldAsSuch_data()
    {
        // `said` is the opening of the message that is expected; the helper's full path follows
        // it.
        QTest::addColumn<QString>("helper");
        QTest::addColumn<QString>("said");
        QTest::newRow("missing") << "none" << "missing";
        QTest::newRow("not to be run") << "not executable" << "missing";
        QTest::newRow("ending with 127: it cannot start") << "exits 127" << "not starting";
    }
    void helperFailuresAreToldAsSuch()
    {
        QFETCH(QString, helper);
        QFETCH(QString, said);
        // The first folder that has the plug-in wins, and the helper is copied from beside that
        // same one.
        QString plugin;
        for (const QString& folder : Plugins::folders())
            if (plugin.isEmpty() && QFileInfo::exists(QDir(folder).filePath(QStringLiteral("libpulsoria-jet.so"))))
                plugin = QDir(folder).filePath(QStringLiteral("libpulsoria-jet.so"));
        QVERIFY(!plugin.isEmpty());
        QTemporaryDir dir;
        const QString copy = dir.filePath(QStringLiteral("libpulsoria-jet.so"));
        QVERIFY(QFile::copy(plugin, copy));
        // With "none" nothing is put here, but the path is still the one the message must give.
        const QString beside = dir.filePath(QString::fromLatin1(JetRecords::HelperName));
        if (helper == QStringLiteral("not executable")) {
            QVERIFY(QFile::copy(QFileInfo(plugin).absolutePath() + QLatin1Char('/') + QLatin1String(JetRecords::HelperName), beside));
            // Readable and writable but without the right to execute: the file is there, yet
            // cannot be run.
            QVERIFY(QFile::setPermissions(beside, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        } else if (helper == QStringLiteral("exits 127")) {
            // 127 is the status a shell gives for a command it cannot find, and here it stands for
            // a helper that is launched but does not get going.
            writeFile(beside, "#!/bin/sh\nexit 127\n");
            QVERIFY(QFile::setPermissions(beside, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        }
        // Loaded by its path, the copy must look for the helper in its own folder and not in the
        // one it was copied from.
        QPluginLoader loader(copy);
        auto* reader = qobject_cast<PreviousJetReader*>(loader.instance());
        QVERIFY2(reader, qPrintable(loader.errorString()));
        const QString path = dir.filePath(QStringLiteral("PULSORIA.MDB"));
        // A sound file with an empty table, so that only the helper can be at fault.
        writeFile(path, JetFile::write({jetTable({})}).bytes);
        // Each failure has a text of its own, so the message shows which one the reader chose. The
        // fields are filled by position and must keep the order of the struct.
        const PreviousJetTexts texts{QStringLiteral("unreadable"),
                                     [](const QString&) { return QStringLiteral("table missing"); },
                                     QStringLiteral("damaged"),
                                     [](const QString&, qint64, const QString&) { return QStringLiteral("bad date"); },
                                     [](const QString& program) { return QStringLiteral("missing ") + program; },
                                     [](const QString& program) { return QStringLiteral("not starting ") + program; },
                                     [](qint64) { return QStringLiteral("too large"); }};
        try {
            reader->OpenFile(path, PreviousDatabase::MaxFileBytes, texts);
            QFAIL("read");
        } catch (const PreviousDatabaseError& error) {
            QCOMPARE(error.Description(), said + QLatin1Char(' ') + beside);
        }
    }

    // The file's size is held against the bound before a byte of it goes into memory.
    void accessFileOverItsBoundIsRefusedUnread()
    {
        auto* reader = Plugins::load<PreviousJetReader>("jet");
        QVERIFY(reader);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("PULSORIA.MDB"));
        const QByteArray bytes = JetFile::write({jetTable({})}).bytes;
        writeFile(path, bytes);
        // Filled in by the last of the texts, which holds a reference to it; it must live as long
        // as `texts` is used.
        qint64 told = 0;
        PreviousJetTexts texts{QStringLiteral("unreadable"), [](const QString&) { return QString(); }, QStringLiteral("damaged"),
                               [](const QString&, qint64, const QString&) { return QString(); },
                               [](const QString&) { return QString(); }, [](const QString&) { return QString(); },
                               [&told](qint64 size) {
                                   told = size;
                                   return QStringLiteral("too large");
                               }};
        // One byte under the file's size is refused and the exact size is accepted further down,
        // so the bound itself is allowed.
        QVERIFY_THROWS_EXCEPTION(PreviousDatabaseError, reader->OpenFile(path, bytes.size() - 1, texts));
        // The text is given the size of the file, not the bound it went over.
        QCOMPARE(told, qint64(bytes.size()));
        QVERIFY(reader->OpenFile(path, bytes.size(), texts));
    }

    // Opening must throw and not start a new database, which SQLite does by default for a path
    // without a file.
    void missingFileIsRefused()
    {
        QVERIFY_THROWS_EXCEPTION(PreviousDatabaseError, PreviousDatabase::Open(QStringLiteral("/nonexistent/PULSORIA.MDB")));
    }
};

// The .moc file has to be included below because a class with Q_OBJECT is declared in this source
// and not in a header.
QTEST_MAIN(TestPreviousDatabase)
#include "test_previous_database.moc"
