// The read-only reader of the previous version's database: the SQLite source, the Jet adapter's
// refusals (no Jet file can be made on Debian, so only its refusals are tested).
#include "maintenance/PreviousDatabase.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

void runSql(const QString& path, const QStringList& statements)
{
    const QString name = QStringLiteral("previous-fixture");
    {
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

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray jetHeader()
{
    QByteArray header(4, '\0');
    header[0] = 0;
    header[1] = 1;
    return header + QByteArrayLiteral("Standard Jet DB") + QByteArray(13, '\0');
}

} // namespace

class TestPreviousDatabase : public QObject
{
    Q_OBJECT

private slots:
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
        QCOMPARE(all[0][2].value, QVariant(true));
        QCOMPARE(all[0][3].value.toDateTime(), QDateTime(QDate(2004, 5, 6), QTime(7, 8, 9)));
        QCOMPARE(all[0][5].value.toByteArray(), QByteArray("\x01\x02"));
        QCOMPARE(all[1][3].type, T::Null);

        QList<qint64> courses;
        db->Rows(QStringLiteral("CURSOS"), PreviousRows::CourseFiveOnwards, [&](const QList<PreviousValue>& row) {
            courses << row[0].value.toLongLong();
            return true;
        });
        QCOMPARE(courses, (QList<qint64>{5, 12}));

        QVERIFY_THROWS_EXCEPTION(PreviousDatabaseError, db->Rows(QStringLiteral("Alumnos"), PreviousRows::All,
                                                                 [](const QList<PreviousValue>&) { return true; }));
        db.reset();
        QFile after(path);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), before);
    }

    void whatIsNotADatabaseIsRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("text") << QByteArray("hola, esto no es una base de datos\n");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("jet header only") << jetHeader();
        QTest::newRow("jet header, junk") << jetHeader() + QByteArray(8192, '\x7f');
        QTest::newRow("sqlite header, junk") << QByteArrayLiteral("SQLite format 3\0") + QByteArray(4096, '\x55');
    }

    void whatIsNotADatabaseIsRefused()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("PULSORIA.MDB"));
        writeFile(path, bytes);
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

    void missingFileIsRefused()
    {
        QVERIFY_THROWS_EXCEPTION(PreviousDatabaseError, PreviousDatabase::Open(QStringLiteral("/nonexistent/PULSORIA.MDB")));
    }
};

QTEST_MAIN(TestPreviousDatabase)
#include "test_previous_database.moc"
