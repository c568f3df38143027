// The seal alone, on a small file of its own: what was sealed verifies where the school's key
// is, and whatever changes after in what it covers (a byte, a row more or less, text moved from
// one column into the next, a second seal) no longer does; a file of another key is told as such.
// The transfer file's tests show the same through the whole export and import.
#include "TransferFixture.h"
#include "administration/TransferSeal.h"

#include <QtTest>

using TransferSeal::Verdict;

namespace {

const QStringList Sealed = {QStringLiteral("PEOPLE"), QStringLiteral("RESULTS")};

} // namespace

class TestTransferSeal : public QObject
{
    Q_OBJECT

private slots:
    void whatChangesAfterSealingIsTold_data()
    {
        QTest::addColumn<QString>("change"); // run on the sealed file; empty: none
        QTest::addColumn<char>("readerKey");
        QTest::addColumn<Verdict>("verdict");
        QTest::newRow("as sealed") << QString() << 'K' << Verdict::Verified;
        QTest::newRow("one byte of a row") << "UPDATE RESULTS SET text='asdf jklo' WHERE rowid=2" << 'K'
                                           << Verdict::Modified;
        QTest::newRow("a row added") << "INSERT INTO RESULTS SELECT * FROM RESULTS WHERE rowid=1" << 'K'
                                     << Verdict::Modified;
        QTest::newRow("a row removed") << "DELETE FROM RESULTS WHERE rowid=2" << 'K' << Verdict::Modified;
        QTest::newRow("text moved into the next column")
            << "UPDATE PEOPLE SET first='AnaT', last='orres'" << 'K' << Verdict::Modified;
        QTest::newRow("a second seal") << "INSERT INTO KX_FIRMA SELECT * FROM KX_FIRMA" << 'K' << Verdict::Modified;
        QTest::newRow("another key") << QString() << 'Z' << Verdict::OtherKey;
    }
    void whatChangesAfterSealingIsTold()
    {
        QFETCH(QString, change);
        QFETCH(char, readerKey);
        QFETCH(Verdict, verdict);
        TransferFixture reader(0, TransferFixture::schoolKey(readerKey));
        const QString path = reader.dir.filePath(QStringLiteral("sealed.db"));
        Cliente::CreateDatabase(path, {QStringLiteral("CREATE TABLE PEOPLE (n INTEGER, first TEXT, last TEXT)"),
                                QStringLiteral("CREATE TABLE RESULTS (n INTEGER, text TEXT, speed REAL)"),
                                TransferSeal::TableStatement});
        Cliente file;
        file.ObrirBD(path, QStringLiteral("PEOPLE"));
        file.Execute(QStringLiteral("INSERT INTO PEOPLE VALUES (5, 'Ana', 'Torres')"));
        for (int e = 1; e <= 3; ++e)
            file.Execute(QStringLiteral("INSERT INTO RESULTS VALUES (5, ?, 98.5)"),
                         {QString::fromUtf8("asdf jklñ %1").arg(e)});
        TransferSeal::Write(file, Sealed, TransferFixture::schoolKey('K'));
        if (!change.isEmpty())
            file.Execute(change);

        QString fileCode;
        QCOMPARE(TransferSeal::Check(reader.cliente, file, Sealed, &fileCode), verdict);
        if (verdict == Verdict::OtherKey)
            QCOMPARE(fileCode, TransferKey::CheckCode(TransferFixture::schoolKey('K')));
        file.TancarBD();
    }
};

QTEST_MAIN(TestTransferSeal)
#include "test_transfer_seal.moc"
