// A save cut short by a killed program leaves a hot rollback journal beside the database; the
// program must open its own database again (the half-done save rolled back), say plainly when
// the place is read-only, and still refuse foreign files without touching them.
#include "administration/StudentTransfer.h"
#include "db/Cliente.h"
#include "core/DatabaseErrorMessage.h"
#include "db/Transaction.h"
#include "ErrorOf.h"
#include "support/FixtureDatabase.h"
#include "support/OwnChild.h"
#include "support/ReadOnlyFolder.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <csignal>
#include <cstdio>

namespace {

const char* const HoldSaveArgument = "--hold-a-save-open";
// The half-done save: a result row and enough text to spill the transaction into the file.
const QVariantList HalfDoneKey{3, 2, 9, 9};
const QVariantList DoneKey{3, 1, 5, 5};

void insertResult(Cliente& cliente, const QVariantList& key)
{
    cliente.Execute(QStringLiteral("INSERT INTO EJER_ALUM (Curso, Alumno, Leccion, Ejercicio, tiempo, "
                                   "PPM) VALUES (?, ?, ?, ?, '00:01:00', 200)"),
                    key);
}

// The child: a workstation in the middle of saving, until it is killed.
int holdASaveOpen(const QString& path)
{
    Cliente cliente;
    cliente.ObrirBD(path);
    Transaction save(cliente);
    insertResult(cliente, HalfDoneKey);
    const QString text(1'000'000, QChar(u'x'));
    for (int i = 0; i < 8; ++i)
        cliente.Execute(QStringLiteral("INSERT INTO EDITORTEXTE (Alumno, Texte) VALUES (?, ?)"), {2, text});
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;)
        QThread::sleep(60);
}

int countOf(const QString& path, const QString& sql, const QVariantList& values = {})
{
    const QString name = QStringLiteral("count");
    int n = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare(sql);
            for (const QVariant& v : values)
                q.addBindValue(v);
            if (q.exec() && q.next())
                n = q.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return n;
}

int resultsWithKey(const QString& path, const QVariantList& key)
{
    return countOf(path, QStringLiteral("SELECT COUNT(*) FROM EJER_ALUM WHERE Curso=? AND Alumno=? "
                                        "AND Leccion=? AND Ejercicio=?"),
                   key);
}

QByteArray contentsOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool journalIsHot(const QString& path)
{
    const QByteArray journal = contentsOf(path + QStringLiteral("-journal"));
    return !journal.isEmpty() && journal.at(0) != 0;
}

} // namespace

class TestHotJournal : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    QString folder_;
    QString path_;

    // A database whose last save was killed half-way, with one completed save before it.
    void makeKilledSave()
    {
        {
            Cliente cliente;
            cliente.ObrirBD(path_);
            insertResult(cliente, DoneKey);
        }
        const qint64 sizeBefore = QFileInfo(path_).size();
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QLatin1String(HoldSaveArgument), path_});
        QVERIFY(child.waitForStarted());
        QByteArray out;
        while (!out.contains("ready") && child.waitForReadyRead(30000))
            out += child.readAllStandardOutput();
        QVERIFY2(out.contains("ready"), child.readAllStandardError().constData());
        QVERIFY2(OwnChild::signal(child, SIGKILL), "the save ended before it was killed");
        QVERIFY(child.waitForFinished());
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QVERIFY(journalIsHot(path_));
        QVERIFY(QFileInfo(path_).size() > sizeBefore); // changes reached the file itself
    }

private slots:
    void init()
    {
        folder_ = dir_.filePath(QStringLiteral("school"));
        QDir(folder_).removeRecursively();
        QVERIFY(QDir().mkpath(folder_));
        path_ = FixtureDatabase::createFixtureDatabase(folder_ + QStringLiteral("/Pulsoria.MDB"));
    }

    void killedSaveIsRolledBackOnTheWayIn_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("opening the database") << "open";
        QTest::newRow("checking a database to open or replace") << "check";
        QTest::newRow("checking a source that is only read") << "source";
    }
    void killedSaveIsRolledBackOnTheWayIn()
    {
        QFETCH(QString, road);
        makeKilledSave();
        if (QTest::currentTestFailed())
            return;
        QString detail;
        if (road == QLatin1String("open")) {
            Cliente cliente;
            cliente.ObrirBD(path_);
            QVERIFY(cliente.IsOpen());
            QCOMPARE(cliente.ObrirRecordset(QStringLiteral("SELECT * FROM EJER_ALUM WHERE Alumno=?"), {2})
                         .RecordCount(),
                     countOf(path_, QStringLiteral("SELECT COUNT(*) FROM EJER_ALUM WHERE Alumno=2")));
        } else {
            const auto access = road == QLatin1String("check") ? Cliente::Access::ReadWrite
                                                               : Cliente::Access::ReadOnly;
            QCOMPARE(Cliente::CheckDatabaseFile(path_, &detail, QStringLiteral("CONFIG"), access), 0);
        }
        QVERIFY(!journalIsHot(path_));
        QCOMPARE(resultsWithKey(path_, HalfDoneKey), 0);
        QCOMPARE(countOf(path_, QStringLiteral("SELECT COUNT(*) FROM EDITORTEXTE WHERE Alumno=2")), 0);
        QCOMPARE(resultsWithKey(path_, DoneKey), 1);
        QCOMPARE(FixtureDatabase::queryRow(path_, QStringLiteral("PRAGMA integrity_check")).value(0).toString(),
                 QStringLiteral("ok"));
    }

    void killedSaveInAReadOnlyFolderIsToldPlainly()
    {
        makeKilledSave();
        if (QTest::currentTestFailed())
            return;
        const QByteArray database = contentsOf(path_);
        const QByteArray journal = contentsOf(path_ + QStringLiteral("-journal"));
        int opened = 0, checkedAsSource = 0, imported = 0;
        const QString mainPath = FixtureDatabase::createFixtureDatabase(dir_.filePath(QStringLiteral("main.MDB")));
        Cliente main;
        main.ObrirBD(mainPath);
        {
            ReadOnlyFolder readOnly(folder_);
            if (!readOnly.effective())
                QSKIP("this system lets the test write into a read-only folder");
            Cliente cliente;
            opened = errorOf([&] { cliente.ObrirBD(path_); });
            QVERIFY(!cliente.IsOpen());
            checkedAsSource = Cliente::CheckDatabaseFile(path_, nullptr, QStringLiteral("CONFIG"),
                                                         Cliente::Access::ReadOnly);
            // The same file offered as a student transfer file on a read-only volume.
            try {
                StudentTransfer::ImportFile(main, path_, {}, {});
            } catch (const StudentTransfer::Error& e) {
                imported = e.Number();
            }
        }
        // Rolled back in the import's own copy: what is left is read, and refused as what it is.
        QCOMPARE(imported, StudentTransfer::NotATransferFile);
        QCOMPARE(opened, DatabaseError::ReadOnlyDatabase);
        QCOMPARE(checkedAsSource, DatabaseError::NotClosedProperly);
        QCOMPARE(contentsOf(path_), database);
        QCOMPARE(contentsOf(path_ + QStringLiteral("-journal")), journal);

        // Once the folder can be written again, the next start repairs it.
        Cliente cliente;
        cliente.ObrirBD(path_);
        QCOMPARE(resultsWithKey(path_, HalfDoneKey), 0);
        QCOMPARE(resultsWithKey(path_, DoneKey), 1);
    }

    void readOnlyFolderWithoutJournal()
    {
        ReadOnlyFolder readOnly(folder_);
        if (!readOnly.effective())
            QSKIP("this system lets the test write into a read-only folder");
        Cliente cliente;
        QCOMPARE(errorOf([&] { cliente.ObrirBD(path_); }), DatabaseError::ReadOnlyDatabase);
        // A source to be read only (a backup to restore, a transfer file) is fine there.
        QCOMPARE(Cliente::CheckDatabaseFile(path_, nullptr, QStringLiteral("CONFIG"), Cliente::Access::ReadOnly), 0);
    }

    void messagesSpeakTheUsersLanguage_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("idioma");
        QTest::addColumn<QString>("word");
        const struct { int number; const char* words[3]; } rows[] = {
            {DatabaseError::ReadOnlyDatabase, {"solo lectura", "només lectura", "read-only"}},
            {DatabaseError::NotClosedProperly, {"no se cerró", "no es va tancar", "not closed properly"}},
        };
        for (const auto& row : rows)
            for (int idioma = 0; idioma < 3; ++idioma)
                QTest::addRow("%d in language %d", row.number, idioma)
                    << row.number << idioma << QString::fromUtf8(row.words[idioma]);
    }
    void messagesSpeakTheUsersLanguage()
    {
        QFETCH(int, number);
        QFETCH(int, idioma);
        QFETCH(QString, word);
        const QString text = DatabaseErrorText(DatabaseError(number, QStringLiteral("SQLITE_READONLY_ROLLBACK [SELECT 1]")), idioma);
        QVERIFY2(text.contains(word), qPrintable(text));
        for (const char* engineWord : {"SQL", "sqlite", "SELECT"})
            QVERIFY2(!text.contains(QLatin1String(engineWord), Qt::CaseInsensitive), qPrintable(text));
    }

    void foreignFilesAreRefusedUntouched_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("journalBeside");
        for (const bool journal : {false, true}) {
            const char* suffix = journal ? " with a journal beside" : "";
            QTest::addRow("text%s", suffix) << "text" << journal;
            QTest::addRow("zero bytes%s", suffix) << "empty" << journal;
            QTest::addRow("another program's SQLite file%s", suffix) << "foreign" << journal;
        }
        QTest::newRow("our database cut short") << "truncated" << false;
    }
    void foreignFilesAreRefusedUntouched()
    {
        QFETCH(QString, kind);
        QFETCH(bool, journalBeside);
        const QString path = folder_ + QStringLiteral("/odd.MDB");
        QByteArray bytes;
        if (kind == QLatin1String("text")) {
            bytes = "[PROPIEDADES]\nRUTA=/x\n";
        } else if (kind == QLatin1String("foreign")) {
            const QString other = dir_.filePath(QStringLiteral("other.db"));
            QFile::remove(other);
            FixtureDatabase::queryRow(other, QStringLiteral("CREATE TABLE CONFIG (a)"));
            bytes = contentsOf(other);
        } else if (kind == QLatin1String("truncated")) {
            bytes = contentsOf(path_).left(3 * 4096);
        }
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        QByteArray journal;
        if (journalBeside) {
            journal = QByteArray::fromHex("d9d505f920a163d7") + QByteArray(600, 'j');
            QFile j(path + QStringLiteral("-journal"));
            QVERIFY(j.open(QIODevice::WriteOnly));
            j.write(journal);
        }
        const QStringList before = QDir(folder_).entryList(QDir::Files | QDir::Hidden);

        Cliente cliente;
        QCOMPARE(errorOf([&] { cliente.ObrirBD(path); }), DatabaseError::NotThisProgramsDatabase);
        QCOMPARE(Cliente::CheckDatabaseFile(path), int(DatabaseError::NotThisProgramsDatabase));
        QCOMPARE(Cliente::CheckDatabaseFile(path, nullptr, QStringLiteral("CONFIG"), Cliente::Access::ReadOnly),
                 int(DatabaseError::NotThisProgramsDatabase));
        QCOMPARE(contentsOf(path), bytes);
        QCOMPARE(QDir(folder_).entryList(QDir::Files | QDir::Hidden), before);
        if (journalBeside)
            QCOMPARE(contentsOf(path + QStringLiteral("-journal")), journal);
    }
};

int main(int argc, char** argv)
{
    if (argc == 3 && qstrcmp(argv[1], HoldSaveArgument) == 0) {
        QCoreApplication app(argc, argv);
        return holdASaveOpen(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    TestHotJournal test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_hot_journal.moc"
