// A save whose COMMIT fails (the disk full, another workstation reading) must say why in the
// user's words, leave the data as it was, and leave no transaction open behind it.
#include "core/DatabaseErrorMessage.h"
#include "db/Cliente.h"
#include "db/Transaction.h"
#include "support/FixtureDatabase.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>

namespace {

const char* const CommitUnderLimitArgument = "--commit-under-a-file-size-limit";
const char* const AddedText = "a text that never reached the disk";

void addEditorText(Cliente& cliente, const QString& text)
{
    cliente.Execute(QStringLiteral("INSERT INTO EDITORTEXTE (Alumno, Texte) VALUES (?, ?)"), {7, text});
}

int editorTexts(const QString& path)
{
    return FixtureDatabase::queryRow(path, QStringLiteral("SELECT COUNT(*) FROM EDITORTEXTE")).value(0).toInt();
}

// What a failed save left behind, as one line: the error, its message, the transaction state.
QString outcome(Cliente& cliente, const std::function<void()>& save)
{
    try {
        save();
    } catch (const DatabaseError& e) {
        // A following save must start afresh (nothing left open by the failed one).
        bool canSaveAgain = true;
        try {
            Transaction next(cliente);
        } catch (const DatabaseError&) {
            canSaveAgain = false;
        }
        return QStringLiteral("%1|%2|%3|%4")
            .arg(e.Number())
            .arg(DatabaseErrorText(e, 0).section(QChar(13), 0, 0))
            .arg(cliente.InTransaction() ? QStringLiteral("open") : QStringLiteral("closed"))
            .arg(canSaveAgain ? QStringLiteral("free") : QStringLiteral("stuck"));
    }
    return QStringLiteral("saved");
}

// The child: a workstation allowed to grow no file past the database's present size, saving a
// text too large for that. SIGXFSZ is ignored, so the write fails instead of killing it.
int commitUnderLimit(const QString& path)
{
    std::signal(SIGXFSZ, SIG_IGN);
    Cliente cliente;
    cliente.ObrirBD(path);
    const rlim_t limit = rlim_t(QFileInfo(path).size());
    const rlimit rl{limit, limit};
    if (::setrlimit(RLIMIT_FSIZE, &rl) != 0)
        return 2;
    const QString result = outcome(cliente, [&] {
        Transaction save(cliente);
        addEditorText(cliente, QString(600'000, QChar(u'x')));
        save.Commit();
    });
    std::printf("%s\n", result.toUtf8().constData());
    std::fflush(stdout);
    return 0;
}

// A reader inside a transaction of its own: the writer's COMMIT cannot take the file from it.
class Reader
{
public:
    explicit Reader(const QString& path)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(path);
        db.open();
        QSqlQuery(db).exec(QStringLiteral("BEGIN"));
        QSqlQuery read(db);
        read.exec(QStringLiteral("SELECT COUNT(*) FROM EDITORTEXTE"));
        read.next();
    }
    ~Reader()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(name_, false);
            QSqlQuery(db).exec(QStringLiteral("COMMIT"));
            db.close();
        }
        QSqlDatabase::removeDatabase(name_);
    }

private:
    QString name_ = QStringLiteral("reader");
};

} // namespace

class TestFailedCommit : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    QString path_;

private slots:
    void init()
    {
        path_ = FixtureDatabase::createFixtureDatabase(dir_.filePath(QStringLiteral("Pulsoria.MDB")));
    }

    void failedCommitTellsItsOwnCause_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("message");
        QTest::newRow("no room to grow the file") << "full" << int(DatabaseError::DiskFull)
                                                  << "El disco está lleno.";
        QTest::newRow("another workstation reading") << "busy" << int(DatabaseError::DatabaseInUse)
                                                     << "Otro puesto de trabajo está usando los datos.";
    }
    void failedCommitTellsItsOwnCause()
    {
        QFETCH(QString, fault);
        QFETCH(int, number);
        QFETCH(QString, message);
        const int textsBefore = editorTexts(path_);
        QString result;
        if (fault == QLatin1String("full")) {
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(), {QLatin1String(CommitUnderLimitArgument), path_});
            QVERIFY(child.waitForFinished(60000));
            QCOMPARE(child.exitCode(), 0);
            result = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
        } else {
            Cliente cliente;
            cliente.setBusyTimeout(100);
            cliente.ObrirBD(path_);
            Reader reader(path_);
            result = outcome(cliente, [&] {
                Transaction save(cliente);
                addEditorText(cliente, QString::fromLatin1(AddedText));
                save.Commit();
            });
        }
        QCOMPARE(result, QStringLiteral("%1|%2|closed|free").arg(number).arg(message));
        QCOMPARE(editorTexts(path_), textsBefore);
        QCOMPARE(FixtureDatabase::queryRow(path_, QStringLiteral("PRAGMA integrity_check")).value(0).toString(),
                 QStringLiteral("ok"));
        // Once the fault is gone, the same save goes through.
        Cliente cliente;
        cliente.ObrirBD(path_);
        Transaction save(cliente);
        addEditorText(cliente, QString::fromLatin1(AddedText));
        save.Commit();
        QCOMPARE(editorTexts(path_), textsBefore + 1);
    }
};

int main(int argc, char** argv)
{
    if (argc == 3 && qstrcmp(argv[1], CommitUnderLimitArgument) == 0) {
        QCoreApplication app(argc, argv);
        return commitUnderLimit(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    TestFailedCommit test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_failed_commit.moc"
