// How the server's driver writes bound values and reads the server's text forms, without a
// server (the server pass reads each type back through a connection: test_server_dialect).
#include "db/server/ServerValues.h"

#include <QDate>
#include <QDateTime>
#include <QTimeZone>
#include <QtTest>

#include <cmath>
#include <limits>

// Checks, with no connection open, the conversions between the program's values and what travels
// to and from a PostgreSQL server: numbering the placeholders, writing bound values, gathering
// them into libpq's arrays, and reading the server's text back as a QVariant. Each check is a pair
// of slots: Qt Test calls the one ending in _data to fill a table, then runs its partner once per
// row. The rows share no state, so one can be added or removed alone. The count from the numbering
// is the kind of figure the gathering step compares with the number of values given.
class TestServerValues : public QObject
{
    Q_OBJECT

private slots:
    // The program binds "?" only and quotes with '...' and "..." only; the other quotings the
    // server knows are misread (pinned here), which the count of placeholders then shows.
    void placeholdersAreNumberedOutsideQuotes_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("numbered");
        QTest::addColumn<int>("count");
        QTest::newRow("in order") << "SELECT a FROM t WHERE b=? AND c<?" << "SELECT a FROM t WHERE b=$1 AND c<$2" << 2;
        QTest::newRow("inside a text") << "SELECT '?', ? FROM t" << "SELECT '?', $1 FROM t" << 1;
        // The doubled quote does not end the text, so the ? before the closing quote stays and
        // only the one after || becomes $1.
        QTest::newRow("a doubled quote") << "SELECT 'it''s ?' || ?" << "SELECT 'it''s ?' || $1" << 1;
        QTest::newRow("inside a quoted name") << "SELECT \"a?\" FROM t WHERE x=?" << "SELECT \"a?\" FROM t WHERE x=$1" << 1;
        QTest::newRow("a cast") << "SELECT ?::bigint" << "SELECT $1::bigint" << 1;
        QTest::newRow("none") << "SELECT 1" << "SELECT 1" << 0;
        // The server would see one parameter here, but two are counted; a caller giving its one
        // value is then refused, as in the "one fewer" row of valuesThatCannotGoAreRefused.
        QTest::newRow("misread: inside a comment") << "SELECT ? /* why? */" << "SELECT $1 /* why$2 */" << 2;
        QTest::newRow("misread: inside a line comment") << "SELECT ? -- why?\n" << "SELECT $1 -- why$2\n" << 2;
        // The quote after the backslash is taken as the end of the text, and the one after the s
        // as the start of another that never closes. The last ? therefore counts as quoted, and
        // the count is 0.
        QTest::newRow("misread: an escaped quote in E''") << "SELECT E'it\\'s' || ?" << "SELECT E'it\\'s' || ?" << 0;
        QTest::newRow("misread: inside dollar quotes") << "SELECT $$?$$ || ?" << "SELECT $$$1$$ || $2" << 2;
        QTest::newRow("a name is Qt's to turn into a placeholder") << "SELECT :first" << "SELECT :first" << 0;
    }
    void placeholdersAreNumberedOutsideQuotes()
    {
        QFETCH(QString, sql);
        QFETCH(QString, numbered);
        QFETCH(int, count);
        // Starts at a count no row expects, so a call that left it unwritten would fail even where
        // 0 is expected.
        int counted = -1;
        QCOMPARE(ServerValues::numberedPlaceholders(sql, &counted), numbered);
        QCOMPARE(counted, count);
    }

    void boundValuesAreWrittenAsTheServerReadsThem_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("null");
        QTest::addColumn<bool>("binary");
        QTest::newRow("null") << QVariant() << QByteArray() << true << false;
        QTest::newRow("typed null") << QVariant(QMetaType(QMetaType::Int)) << QByteArray() << true << false;
        QTest::newRow("integer") << QVariant(-7) << QByteArray("-7") << false << false;
        // This is 2^53 + 1, which a double cannot hold: a detour through one would write
        // 9007199254740992.
        QTest::newRow("64-bit") << QVariant(Q_INT64_C(9007199254740993)) << QByteArray("9007199254740993") << false << false;
        QTest::newRow("double, shortest exact") << QVariant(0.1) << QByteArray("0.1") << false << false;
        QTest::newRow("not a number") << QVariant(std::numeric_limits<double>::quiet_NaN()) << QByteArray("NaN") << false
                                      << false;
        QTest::newRow("yes") << QVariant(true) << QByteArray("true") << false << false;
        // The quote and the backslash go unescaped, because a bound value travels apart from the
        // statement's text.
        QTest::newRow("text") << QVariant(QStringLiteral("ñ'\\")) << QStringLiteral("ñ'\\").toUtf8() << false << false;
        QTest::newRow("date") << QVariant(QDate(2026, 2, 28)) << QByteArray("2026-02-28") << false << false;
        // The length is given because the first byte is a NUL, at which a plain C string would end
        // and leave no bytes.
        QTest::newRow("bytes") << QVariant(QByteArray("\0\xff", 2)) << QByteArray("\0\xff", 2) << false << true;
        // Null as Qt's own drivers and the file take it: the null value of each type that has one.
        QTest::newRow("null text") << QVariant(QString()) << QByteArray() << true << false;
        QTest::newRow("empty text") << QVariant(QStringLiteral("")) << QByteArray("") << false << false;
        QTest::newRow("null bytes") << QVariant(QByteArray()) << QByteArray() << true << false;
        QTest::newRow("empty bytes") << QVariant(QByteArray("")) << QByteArray("") << false << true;
        QTest::newRow("invalid date") << QVariant(QDate()) << QByteArray() << true << false;
        QTest::newRow("invalid time") << QVariant(QTime()) << QByteArray() << true << false;
        QTest::newRow("invalid date and time") << QVariant(QDateTime()) << QByteArray() << true << false;
    }
    void boundValuesAreWrittenAsTheServerReadsThem()
    {
        QFETCH(QVariant, value);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, null);
        QFETCH(bool, binary);
        const ServerValues::Parameter made = ServerValues::parameter(value);
        QCOMPARE(made.null, null);
        QCOMPARE(made.binary, binary);
        // Bytes go as a bytea, whatever the statement's context would read them as.
        QCOMPARE(made.type, binary ? Oid(17) : Oid(0));
        // A null and an empty QByteArray compare equal, so it is the null flag checked above that
        // tells "empty text" from "null text". For a null the bytes have no meaning and are not
        // compared.
        if (!null)
            QCOMPARE(made.bytes, bytes);
    }

    // Values that cannot go are refused before anything is sent; a Null or bytes holding a NUL
    // go, and the arrays libpq takes hold one entry per value.
    void valuesThatCannotGoAreRefused_data()
    {
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<int>("placeholders");
        QTest::addColumn<bool>("refused");
        QTest::newRow("as many as the placeholders") << QVariantList{1, QStringLiteral("a")} << 2 << false;
        QTest::newRow("none for none") << QVariantList{} << 0 << false;
        QTest::newRow("one more") << QVariantList{1, 2} << 1 << true;
        QTest::newRow("one fewer") << QVariantList{1} << 2 << true;
        // The length of 9 (3 + the NUL + 5) keeps what follows the NUL. libpq takes a value in
        // text form as a C string, so the server would get only "nul". One such value refuses the
        // whole list, though the 1 before it could go.
        QTest::newRow("a text holding a NUL") << QVariantList{1, QString::fromUtf16(u"nul\0after", 9)} << 2 << true;
        // Bytes go in binary form with their length beside them, so a NUL inside does not end
        // them.
        QTest::newRow("bytes holding a NUL") << QVariantList{QByteArray("a\0b", 3)} << 1 << false;
        QTest::newRow("a null text") << QVariantList{QString()} << 1 << false;
    }
    void valuesThatCannotGoAreRefused()
    {
        QFETCH(QVariantList, values);
        QFETCH(int, placeholders);
        QFETCH(bool, refused);
        const ServerValues::Parameters made = ServerValues::parameters(values, placeholders);
        QCOMPARE(!made.refusal.isEmpty(), refused);
        if (refused)
            return;
        // libpq is given one count for all four arrays and reads that many entries from each, so a
        // shorter one would be read past its end.
        QCOMPARE(made.values.size(), size_t(placeholders));
        QCOMPARE(made.lengths.size(), size_t(placeholders));
        QCOMPARE(made.formats.size(), size_t(placeholders));
        QCOMPARE(made.types.size(), size_t(placeholders));
        // A null pointer is how libpq is told of a Null; a value that is merely empty needs a real
        // pointer.
        for (int i = 0; i < placeholders; ++i)
            QCOMPARE(made.values[size_t(i)] == nullptr, ServerValues::isNull(values[i]));
    }

    void serverTextsAreReadByType_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<uint>("type");
        QTest::addColumn<int>("policy");
        QTest::addColumn<QVariant>("value");
        const int low = QSql::LowPrecisionDouble;
        QTest::newRow("boolean") << QByteArray("t") << 16u << low << QVariant(true);
        QTest::newRow("bigint") << QByteArray("-9007199254740993") << 20u << low << QVariant(Q_INT64_C(-9007199254740993));
        QTest::newRow("integer") << QByteArray("42") << 23u << low << QVariant(42);
        QTest::newRow("numeric") << QByteArray("12.50") << 1700u << low << QVariant(12.5);
        // The same text as the row above, but this policy keeps it as a string, so the final zero
        // survives where a double gives 12.5.
        QTest::newRow("numeric, high precision") << QByteArray("12.50") << 1700u << int(QSql::HighPrecision)
                                                 << QVariant(QStringLiteral("12.50"));
        QTest::newRow("double") << QByteArray("0.1") << 701u << low << QVariant(0.1);
        QTest::newRow("date") << QByteArray("2026-02-28") << 1082u << low << QVariant(QDate(2026, 2, 28));
        QTest::newRow("timestamp") << QByteArray("2026-02-28 23:59:58.125") << 1114u << low
                                   << QVariant(QDateTime(QDate(2026, 2, 28), QTime(23, 59, 58, 125)));
        // The offset +01 is 3600 seconds. QDateTime equality compares moments, so the moment
        // checked is 22:59:58 UTC.
        QTest::newRow("timestamp with zone")
            << QByteArray("2026-02-28 23:59:58+01") << 1184u << low
            << QVariant(QDateTime(QDate(2026, 2, 28), QTime(23, 59, 58), QTimeZone(3600)));
        // After the \x come two hex digits for each byte: 00, ff and 27, the last being the
        // apostrophe. The expected value needs its length of 3 because it begins with a NUL.
        QTest::newRow("bytea") << QByteArray("\\x00ff27") << 17u << low << QVariant(QByteArray("\0\xff'", 3));
        QTest::newRow("text") << QStringLiteral("ñ").toUtf8() << 25u << low << QVariant(QStringLiteral("ñ"));
        QTest::newRow("another type, as text") << QByteArray("{1,2}") << 1007u << low << QVariant(QStringLiteral("{1,2}"));
    }
    void serverTextsAreReadByType()
    {
        QFETCH(QByteArray, text);
        QFETCH(uint, type);
        QFETCH(int, policy);
        QFETCH(QVariant, value);
        const QVariant read =
            ServerValues::read(text.constData(), int(text.size()), Oid(type), QSql::NumericalPrecisionPolicy(policy));
        // The type is compared by itself because QVariant equality converts between number types:
        // an int 42 equals a 64-bit 42, so the values alone would not show a wrong type.
        QCOMPARE(read.typeId(), value.typeId());
        QCOMPARE(read, value);
    }
};

// No window is needed, so the test runs on a QCoreApplication and asks for no display.
QTEST_GUILESS_MAIN(TestServerValues)
#include "test_server_values.moc"
