// The rows of a server's bulk copy read back into an SQLite file exactly as the server holds
// them: Nulls, every escape of the copy's text form, numbers at their full precision, bytes.
#include "db/server/CopyText.h"

#include <QtTest>

#include <sqlite3.h>

#include <cmath>
#include <limits>

using CopyText::Kind;

// One in-memory connection serves all the tests. A row goes through CopyText::bindRow into a
// statement with no table behind it, and SQLite itself is then asked what it was given, so both
// the value and its storage class are tested.
class TestCopyText : public QObject
{
    Q_OBJECT

    sqlite3* db_ = nullptr;

    // The row bound to "SELECT ?" (one field), stepped once; its value as SQLite holds it.
    QVariant readBack(const QByteArray& row, Kind kind, bool* bound)
    {
        // Stays null if the prepare fails, and finalizing a null statement does nothing.
        sqlite3_stmt* statement = nullptr;
        // The one parameter is used twice, so a single bound field gives both its value and its
        // storage class. A bare parameter has no column affinity, so SQLite converts nothing on
        // the way.
        sqlite3_prepare_v2(db_, "SELECT ?1, typeof(?1)", -1, &statement, nullptr);
        // Declared outside the call, so it is still alive while the statement is stepped and read.
        std::vector<std::string> scratch;
        *bound = CopyText::bindRow(statement, row.constData(), int(row.size()), {kind}, scratch);
        // Stays invalid for an SQL Null, whose type matches no branch below, and for a refused row
        // too. Callers tell the two apart by `bound`.
        QVariant value;
        if (*bound && sqlite3_step(statement) == SQLITE_ROW) {
            const QByteArray type(reinterpret_cast<const char*>(sqlite3_column_text(statement, 1)));
            // Text and blobs are taken with their length in bytes, so a zero byte inside does not
            // end them.
            if (type == "integer")
                value = qint64(sqlite3_column_int64(statement, 0));
            else if (type == "real")
                value = sqlite3_column_double(statement, 0);
            else if (type == "text")
                value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)),
                                          sqlite3_column_bytes(statement, 0));
            else if (type == "blob")
                value = QByteArray(static_cast<const char*>(sqlite3_column_blob(statement, 0)),
                                   sqlite3_column_bytes(statement, 0));
        }
        // Reached for refused rows as well: sqlite3_close() refuses to close a connection that
        // still has statements.
        sqlite3_finalize(statement);
        return value;
    }

private slots:
    void initTestCase() { QCOMPARE(sqlite3_open(":memory:", &db_), SQLITE_OK); }
    void cleanupTestCase() { sqlite3_close(db_); }

    void fieldsReadBackAsTheServerHoldsThem_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("Null") << QByteArray("\\N\n") << int(Kind::Text) << QVariant();
        QTest::newRow("Null number") << QByteArray("\\N\n") << int(Kind::Integer) << QVariant();
        QTest::newRow("empty text is not Null") << QByteArray("\n") << int(Kind::Text) << QVariant(QString());
        // The literal is split after \xad because a C++ hex escape swallows the hex digits that
        // follow it, and the next letter, a, is one.
        QTest::newRow("text as it lies") << QByteArray("Mar\xc3\xad" "a P\xc3\xa9" "rez\n") << int(Kind::Text)
                                         << QVariant(QStringLiteral("María Pérez"));
        QTest::newRow("escapes") << QByteArray("a\\tb\\nc\\rd\\\\e\\bf\\fg\\vh\n") << int(Kind::Text)
                                 << QVariant(QStringLiteral("a\tb\nc\rd\\e\bf\fg\vh"));
        // Octal 101 is 65, A, and hex 42 is B. In \7C the octal number stops at C, which is no
        // octal digit, leaving byte 7 and then the letter.
        QTest::newRow("octal and hex escapes") << QByteArray("\\101\\x42\\7C\n") << int(Kind::Text)
                                               << QVariant(QStringLiteral("AB\aC"));
        // \N means Null only when it is the whole field; with more text after it, it is the letter
        // N.
        QTest::newRow("a backslash before anything else stands for it") << QByteArray("\\N\\a\n") << int(Kind::Text)
                                                                        << QVariant(QStringLiteral("Na"));
        // A way through double would fail here: its 53 bits round this number up to
        // 9223372036854775808.
        QTest::newRow("largest integer") << QByteArray("9223372036854775807\n") << int(Kind::Integer)
                                         << QVariant(std::numeric_limits<qint64>::max());
        QTest::newRow("negative integer") << QByteArray("-42\n") << int(Kind::Integer) << QVariant(qint64(-42));
        QTest::newRow("a tenth, every digit") << QByteArray("0.10000000000000000555\n") << int(Kind::Real)
                                              << QVariant(0.1);
        QTest::newRow("shortest form") << QByteArray("1.7976931348623157e+308\n") << int(Kind::Real)
                                       << QVariant(std::numeric_limits<double>::max());
        // SQLite has no boolean storage class, so t must come back as the integer 1.
        QTest::newRow("boolean") << QByteArray("t\n") << int(Kind::Boolean) << QVariant(qint64(1));
        // The row holds two backslashes before the x: the escape has to be undone first, and only
        // then the hex read. The expected value gives its length, 4, because its first byte is
        // zero.
        QTest::newRow("bytes, zero among them") << QByteArray("\\\\x00ff410a\n") << int(Kind::Blob)
                                                << QVariant(QByteArray("\x00\xff\x41\x0a", 4));
        QTest::newRow("no bytes") << QByteArray("\\\\x\n") << int(Kind::Blob) << QVariant(QByteArray(""));
    }
    void fieldsReadBackAsTheServerHoldsThem()
    {
        QFETCH(QByteArray, row);
        QFETCH(int, kind);
        QFETCH(QVariant, value);
        bool bound = false;
        const QVariant read = readBack(row, Kind(kind), &bound);
        QVERIFY(bound);
        // Compared first, so that a Null read as an empty value, or the reverse, fails by itself.
        QCOMPARE(read.isNull(), value.isNull());
        if (!value.isNull())
            QCOMPARE(read, value);
    }

    void infinityReadsBack()
    {
        bool bound = false;
        // A refused row would come back as an invalid value, 0.0 as a double, and fail here
        // already.
        QCOMPARE(readBack("-Infinity\n", Kind::Real, &bound).toDouble(), -std::numeric_limits<double>::infinity());
        QVERIFY(bound);
    }

    // A row that is not what the copy should give is refused, never bound in part.
    void rowsThatCannotBeReadAreRefused_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<int>("kind");
        // The digits are good, but without the newline nothing says that the number ended there.
        QTest::newRow("no end of row") << QByteArray("12") << int(Kind::Integer);
        QTest::newRow("a field too many") << QByteArray("12\t13\n") << int(Kind::Integer);
        // A parser content with the leading 12 would let this through.
        QTest::newRow("not a number") << QByteArray("12a\n") << int(Kind::Integer);
        QTest::newRow("not a real") << QByteArray("1.5x\n") << int(Kind::Real);
        QTest::newRow("bytes not in hex") << QByteArray("\\\\x0g\n") << int(Kind::Blob);
        QTest::newRow("half a byte") << QByteArray("\\\\x0\n") << int(Kind::Blob);
    }
    void rowsThatCannotBeReadAreRefused()
    {
        QFETCH(QByteArray, row);
        QFETCH(int, kind);
        // Starts true, so the test passes only if bindRow() really answers false.
        bool bound = true;
        readBack(row, Kind(kind), &bound);
        QVERIFY(!bound);
    }

    void twoFieldsOfTwoKinds()
    {
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db_, "SELECT ?1, ?2", -1, &statement, nullptr);
        std::vector<std::string> scratch;
        // The bare tab parts the two fields, while the backslash and t belong to the second. The
        // row must therefore be split before its escapes are undone, or it would seem to have
        // three fields.
        const QByteArray row("7\ta\\tb\n");
        QVERIFY(CopyText::bindRow(statement, row.constData(), int(row.size()), {Kind::Integer, Kind::Text}, scratch));
        QCOMPARE(sqlite3_step(statement), SQLITE_ROW);
        QCOMPARE(sqlite3_column_int64(statement, 0), 7);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(statement, 1))), QByteArray("a\tb"));
        sqlite3_finalize(statement);
    }
};

QTEST_GUILESS_MAIN(TestCopyText)
#include "test_copy_text.moc"
