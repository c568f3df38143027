// How the server's driver writes bound values and reads the server's text forms, without a
// server (the server pass reads each type back through a connection: test_server_dialect).
#include "db/server/ServerValues.h"

#include <QDate>
#include <QDateTime>
#include <QTimeZone>
#include <QtTest>

#include <cmath>
#include <limits>

class TestServerValues : public QObject
{
    Q_OBJECT

private slots:
    void placeholdersAreNumberedOutsideQuotes_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("numbered");
        QTest::newRow("in order") << "SELECT a FROM t WHERE b=? AND c<?" << "SELECT a FROM t WHERE b=$1 AND c<$2";
        QTest::newRow("inside a text") << "SELECT '?', ? FROM t" << "SELECT '?', $1 FROM t";
        QTest::newRow("a doubled quote") << "SELECT 'it''s ?' || ?" << "SELECT 'it''s ?' || $1";
        QTest::newRow("inside a quoted name") << "SELECT \"a?\" FROM t WHERE x=?" << "SELECT \"a?\" FROM t WHERE x=$1";
        QTest::newRow("a cast") << "SELECT ?::bigint" << "SELECT $1::bigint";
        QTest::newRow("none") << "SELECT 1" << "SELECT 1";
    }
    void placeholdersAreNumberedOutsideQuotes()
    {
        QFETCH(QString, sql);
        QFETCH(QString, numbered);
        QCOMPARE(ServerValues::numberedPlaceholders(sql), numbered);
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
        QTest::newRow("64-bit") << QVariant(Q_INT64_C(9007199254740993)) << QByteArray("9007199254740993") << false << false;
        QTest::newRow("double, shortest exact") << QVariant(0.1) << QByteArray("0.1") << false << false;
        QTest::newRow("not a number") << QVariant(std::numeric_limits<double>::quiet_NaN()) << QByteArray("NaN") << false
                                      << false;
        QTest::newRow("yes") << QVariant(true) << QByteArray("true") << false << false;
        QTest::newRow("text") << QVariant(QStringLiteral("ñ'\\")) << QStringLiteral("ñ'\\").toUtf8() << false << false;
        QTest::newRow("date") << QVariant(QDate(2026, 2, 28)) << QByteArray("2026-02-28") << false << false;
        QTest::newRow("bytes") << QVariant(QByteArray("\0\xff", 2)) << QByteArray("\0\xff", 2) << false << true;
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
        if (!null)
            QCOMPARE(made.bytes, bytes);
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
        QTest::newRow("numeric, high precision") << QByteArray("12.50") << 1700u << int(QSql::HighPrecision)
                                                 << QVariant(QStringLiteral("12.50"));
        QTest::newRow("double") << QByteArray("0.1") << 701u << low << QVariant(0.1);
        QTest::newRow("date") << QByteArray("2026-02-28") << 1082u << low << QVariant(QDate(2026, 2, 28));
        QTest::newRow("timestamp") << QByteArray("2026-02-28 23:59:58.125") << 1114u << low
                                   << QVariant(QDateTime(QDate(2026, 2, 28), QTime(23, 59, 58, 125)));
        QTest::newRow("timestamp with zone")
            << QByteArray("2026-02-28 23:59:58+01") << 1184u << low
            << QVariant(QDateTime(QDate(2026, 2, 28), QTime(23, 59, 58), QTimeZone(3600)));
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
        QCOMPARE(read.typeId(), value.typeId());
        QCOMPARE(read, value);
    }
};

QTEST_GUILESS_MAIN(TestServerValues)
#include "test_server_values.moc"
