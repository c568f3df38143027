/*
 * Runs the database compaction on a real fixture file and checks both the file and the connection
 * afterwards. Each test gets a fresh copy in its own folder, opened through one Cliente that all
 * slots share, and cleanup closes it before deleting the folder. The cases cover success, a
 * database closed beforehand, a folder that cannot be written, and a lock held by a second
 * connection. In all of them the client must end up open with its two students readable.
 */
#include "db/Cliente.h"
#include "core/Compaction.h"
#include "db/Transaction.h"
#include "support/FixtureDatabase.h"
#include "support/ReadOnlyFolder.h"
#include "localisation/CIdioma.h"
#include "localisation/RecordingPresenter.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A file that cannot be opened gives an empty array instead of a digest.
QByteArray digestOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

int studentCount(Cliente& cliente)
{
    return cliente.ObrirRecordset(QStringLiteral("SELECT COUNT(*) FROM ALUMNOS")).Fields(0).toInt();
}

} // namespace

class TestCompaction : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    QString folder_;
    QString path_;
    Cliente cliente_;
    CIdioma idioma_;

private slots:
    void initTestCase() { idioma_.setIdioma(0); }

    void init()
    {
        folder_ = dir_.filePath(QStringLiteral("datos.2026"));
        QDir().mkpath(folder_);
        path_ = FixtureDatabase::createFixtureDatabase(folder_ + QStringLiteral("/Pulsoria.MDB"));
        cliente_.Iniciar(0);
        cliente_.ObrirBD(path_);
    }
    void cleanup()
    {
        cliente_.TancarBD();
        // The client outlives each test, so the short wait set by the busy-database case has to be
        // undone here.
        cliente_.setBusyTimeout(Cliente::BusyTimeoutMs);
        QDir(folder_).removeRecursively();
    }

    void compactsInPlaceAndStaysOpen()
    {
        const QString filler(4000, u'x');
        {
            // The inserts and the delete are committed together. SQLite keeps the freed pages in
            // the file, so about 800,000 characters of empty space remain for the compaction to
            // reclaim.
            Transaction fill(cliente_);
            for (int i = 0; i < 200; ++i)
                cliente_.Execute(QStringLiteral("INSERT INTO EDITORTEXTE (Alumno, Comentari, "
                                                "Texte) VALUES (1, ?, ?)"),
                                 {QString::number(i), filler});
            cliente_.Execute(QStringLiteral("DELETE FROM EDITORTEXTE"));
            fill.Commit();
        }
        const qint64 before = QFileInfo(path_).size();

        RecordingPresenter presenter;
        Compactar_BD(cliente_, path_, idioma_);

        QVERIFY(cliente_.IsOpen());
        QVERIFY(QFileInfo(path_).size() < before);
        QCOMPARE(studentCount(cliente_), 2);
        QVERIFY(presenter.shown.isEmpty());
        // Nothing left behind beside the database but its kept journal, closed (header zeroed),
        // and the file that marks who is inside.
        QStringList files = QDir(folder_).entryList(QDir::Files | QDir::Hidden);
        QVERIFY(files.removeOne(QStringLiteral("Pulsoria.MDB-presence")));
        if (files.removeOne(QStringLiteral("Pulsoria.MDB-journal"))) {
            QFile journal(path_ + QStringLiteral("-journal"));
            QVERIFY(journal.open(QIODevice::ReadOnly));
            // The fields of a SQLite rollback journal header take 28 bytes. All zero means there
            // is nothing to roll back; a shorter file would also miss the count.
            QCOMPARE(journal.read(28).count('\0'), 28);
        }
        QCOMPARE(files, QStringList{QStringLiteral("Pulsoria.MDB")});
    }

    void closedDatabaseIsOpenAfterwards()
    {
        cliente_.TancarBD();
        Compactar_BD(cliente_, path_, idioma_);
        QVERIFY(cliente_.IsOpen());
        QCOMPARE(studentCount(cliente_), 2);
    }

    void readOnlyFolderLeavesDatabaseOpenAndIntact()
    {
        const QByteArray before = digestOf(path_);
        // Declared outside the block because it is examined only after the folder is writable
        // again.
        DatabaseError caught(0, QString());
        {
            ReadOnlyFolder readOnly(folder_);
            if (!readOnly.effective())
                QSKIP("this system lets the test write into a read-only folder");
            try {
                Compactar_BD(cliente_, path_, idioma_);
                QFAIL("a compaction into a read-only folder reported success");
            } catch (const DatabaseError& error) {
                caught = error;
            }
            QVERIFY(cliente_.IsOpen());
            QCOMPARE(studentCount(cliente_), 2);
        }
        QVERIFY(caught.Number() != 0);
        QVERIFY(!caught.Description().isEmpty());
        // The bytes must match exactly, so a failed compaction may not leave even a partial
        // rewrite. This has to come before the update below, which changes the file.
        QCOMPARE(digestOf(path_), before);
        QVERIFY(cliente_.IsOpen());
        cliente_.Execute(QStringLiteral("UPDATE CONFIG SET Nombre=?"), {QStringLiteral("Nueva")});
    }

    void databaseInUseShowsMessage85AndGoesOn()
    {
        // Waiting for the other workstation is not the point here.
        cliente_.setBusyTimeout(50);
        cliente_.TancarBD();
        cliente_.ObrirBD(path_);
        // Another workstation in the middle of a write.
        const QString other = QStringLiteral("other-workstation");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), other);
            db.setDatabaseName(path_);
            QVERIFY(db.open());
            QSqlQuery q(db);
            // BEGIN IMMEDIATE takes the write lock at once, and the open transaction holds it
            // until the ROLLBACK, so the compaction runs entirely against a locked database.
            QVERIFY(q.exec(QStringLiteral("BEGIN IMMEDIATE")));
            QVERIFY(q.exec(QStringLiteral("UPDATE CONFIG SET Nombre='x'")));
        }
        const QByteArray before = digestOf(path_);
        RecordingPresenter presenter;
        Compactar_BD(cliente_, path_, idioma_);
        {
            // The handle and query live in a block of their own because Qt requires them gone
            // before removeDatabase; otherwise it warns that the connection is still in use.
            QSqlDatabase db = QSqlDatabase::database(other);
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            db.close();
        }
        QSqlDatabase::removeDatabase(other);

        QCOMPARE(presenter.shown.size(), 1);
        QCOMPARE(presenter.shown.at(0).title, QStringLiteral("Optimización de los ficheros"));
        QCOMPARE(presenter.shown.at(0).style, 16);
        QVERIFY(presenter.shown.at(0).text.startsWith(
            QStringLiteral("Se ha intentado optimizar los ficheros del programa Pulsoria Pro\r\r")));
        QVERIFY(cliente_.IsOpen());
        QCOMPARE(studentCount(cliente_), 2);
        QCOMPARE(digestOf(path_), before);
    }
};

QTEST_MAIN(TestCompaction)
#include "test_compaction.moc"
