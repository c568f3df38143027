// Restoring a copy into the open database: refusals leave it open and unchanged, what goes
// in works on the connection the program has open, indexes and all, and a restore cut anywhere
// leaves no counter behind the live one.
#include "support/FixtureDatabase.h"
#include "support/SyncCounter.h"
#include "db/Cliente.h"
#include "db/outside/SchemaCheck.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

namespace {

void dropEveryIndex(const QString& path)
{
    for (const ExpectedSchema::Index& index : SchemaCheck::program().indexes)
        FixtureDatabase::queryRow(path, QStringLiteral("DROP INDEX %1").arg(index.name));
}

int indexesOf(Cliente& cliente)
{
    return cliente.ObrirRecordset(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type='index' AND sql IS NOT NULL"))
        .Fields(0)
        .toInt();
}

// The program at work: a new student gets a code, a result saves.
void works(Cliente& cliente)
{
    cliente.Execute(QStringLiteral("INSERT INTO ALUMNOS (Nombre) VALUES ('Nueva')"));
    Recordset fresh = cliente.ObrirRecordset(QStringLiteral("SELECT MAX(CODIGO) FROM ALUMNOS WHERE Nombre = 'Nueva'"));
    QVERIFY(!fresh.Fields(0).Value().isNull());
    cliente.Execute(QStringLiteral("INSERT INTO EJER_ALUM (Alumno, Curso, Leccion, Ejercicio) VALUES (?, 9, 9, 9)"),
                    {fresh.Fields(0).Value()});
    cliente.Execute(QStringLiteral("DELETE FROM EJER_ALUM WHERE Curso = 9 AND Leccion = 9"));
}

const char* const RestoreArgument = "--restore-and-die";

// The child: the restore of `backup` over the database, the process ended at the given moment of
// it (0: never; the writes and syncs SyncCounter counts). Prints the moments it went through.
int restoreAndDie(const QString& path, const QString& backup, int moment)
{
    SyncCounter::install();
    Cliente cliente;
    try {
        cliente.ObrirBD(path);
        SyncCounter::killAt(moment);
        cliente.RestoreDatabase(backup, QStringLiteral("Pulsoria.MDB"));
    } catch (const DatabaseError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::printf("%s\n", SyncCounter::moments().constData());
    return 0;
}

// The counters of the students and of the messages, as a file keeps them.
QList<qint64> countersOf(const QString& path)
{
    QList<qint64> counters;
    for (const char* table : {"ALUMNOS", "INTRANET"})
        counters << FixtureDatabase::queryRow(path, QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ?"),
                                              {QLatin1String(table)})
                        .value(0)
                        .toLongLong();
    return counters;
}

} // namespace

class TestClienteRestore : public QObject
{
    Q_OBJECT

private slots:
    void refusals_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("number");
        QTest::newRow("the open file itself") << "Pulsoria.MDB" << int(DatabaseError::EngineError);
        QTest::newRow("a text file") << "texto.mdb" << int(DatabaseError::NotThisProgramsDatabase);
        QTest::newRow("a missing file") << "falta.mdb" << int(DatabaseError::FileNotFound);
    }
    void refusals()
    {
        QFETCH(QString, source);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Pulsoria.MDB"));
        FixtureDatabase::createFixtureDatabase(path);
        QFile text(dir.filePath(QStringLiteral("texto.mdb")));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("no es una base de datos");
        text.close();
        Cliente cliente;
        cliente.ObrirBD(path);
        try {
            cliente.RestoreDatabase(dir.filePath(source));
            QFAIL("restored");
        } catch (const DatabaseError& error) {
            QTEST(error.Number(), "number");
        }
        QVERIFY(cliente.IsOpen());
        QCOMPARE(cliente.ObrirRecordset(QStringLiteral("CURSOS")).RecordCount(), 3);
    }

    // A copy whose texts are kept in UTF-16 is refused, whether it comes before or after the
    // school's ordinary backup; the program's open connection works on throughout, no restart.
    void aCopyInUtf16NeverReachesTheOpenConnection_data()
    {
        QTest::addColumn<bool>("utf16First");
        QTest::newRow("the UTF-16 copy, then the backup") << true;
        QTest::newRow("the backup, then the UTF-16 copy") << false;
    }
    void aCopyInUtf16NeverReachesTheOpenConnection()
    {
        QFETCH(bool, utf16First);
        QTemporaryDir dir;
        const QString path = FixtureDatabase::createFixtureDatabase(dir.filePath(QStringLiteral("Pulsoria.MDB")));
        const QString utf16 = FixtureDatabase::createUtf16FixtureDatabase(dir.filePath(QStringLiteral("utf16.mdb")));
        Cliente cliente;
        cliente.ObrirBD(path);
        const QString backup = dir.filePath(QStringLiteral("copia.mdb"));
        cliente.CompactarBD(backup);
        const auto refused = [&] {
            try {
                cliente.RestoreDatabase(utf16, QStringLiteral("Pulsoria.MDB"));
            } catch (const SchemaMismatch& mismatch) {
                return mismatch.problem().kind == SchemaProblem::Kind::TextEncoding;
            }
            return false;
        };
        if (utf16First)
            QVERIFY(refused());
        works(cliente);
        cliente.RestoreDatabase(backup, QStringLiteral("Pulsoria.MDB"));
        works(cliente);
        if (!utf16First)
            QVERIFY(refused());
        works(cliente);
        QCOMPARE(cliente.ObrirRecordset(QStringLiteral("CLASES")).RecordCount(), 1);
        QCOMPARE(FixtureDatabase::queryRow(path, QStringLiteral("PRAGMA encoding")).value(0).toString(), QStringLiteral("UTF-8"));
    }

    // The program's indexes are part of its definitions: a database without them gets them when
    // it is opened, and a copy without them when it is restored.
    void missingIndexesAreMade()
    {
        QTemporaryDir dir;
        const QString path = FixtureDatabase::createFixtureDatabase(dir.filePath(QStringLiteral("Pulsoria.MDB")));
        dropEveryIndex(path);
        Cliente cliente;
        cliente.ObrirBD(path);
        const int all = int(SchemaCheck::program().indexes.size());
        QVERIFY(all >= 9);
        QCOMPARE(indexesOf(cliente), all);
        const QString backup = dir.filePath(QStringLiteral("copia.mdb"));
        cliente.CompactarBD(backup);
        dropEveryIndex(backup);
        cliente.RestoreDatabase(backup, QStringLiteral("Pulsoria.MDB"));
        QCOMPARE(indexesOf(cliente), all);
        works(cliente);
    }

    void copyReplacesTheRows()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Pulsoria.MDB"));
        FixtureDatabase::createFixtureDatabase(path);
        Cliente cliente;
        cliente.ObrirBD(path);
        cliente.CompactarBD(dir.filePath(QStringLiteral("copia.mdb")));
        cliente.Execute(QStringLiteral("DELETE FROM CLASES"));
        cliente.RestoreDatabase(dir.filePath(QStringLiteral("copia.mdb")));
        QCOMPARE(cliente.ObrirRecordset(QStringLiteral("CLASES")).RecordCount(), 1);
    }

    // A program killed, or a power cut, at any write or sync of a restore: the file is as it was
    // or restored whole, and either way no counter is behind where the live one stood (codes
    // given since the backup, deleted or on students' sticks, are never given again).
    void aRestoreCutAnywhereLeavesNoCounterBehind()
    {
        QTemporaryDir dir;
        const QString backup = dir.filePath(QStringLiteral("copia.mdb"));
        {
            Cliente cliente;
            cliente.ObrirBD(FixtureDatabase::createFixtureDatabase(dir.filePath(QStringLiteral("backup-day.MDB"))));
            QVERIFY(cliente.CompactarBD(backup));
        }
        const QList<qint64> backupCounters = countersOf(backup);
        // The live file: codes given since the backup (three students and two messages, deleted),
        // and a class the backup lacks, which tells a restored file from one left as it was.
        const auto live = [&](const QString& name) {
            const QString path = FixtureDatabase::createFixtureDatabase(dir.filePath(name));
            Cliente cliente;
            cliente.ObrirBD(path);
            for (int i = 0; i < 3; ++i)
                cliente.Execute(QStringLiteral("INSERT INTO ALUMNOS (Nombre) VALUES ('Dado')"));
            for (int i = 0; i < 2; ++i)
                cliente.Execute(QStringLiteral("INSERT INTO INTRANET (EMISOR, Texto) VALUES (0, 'Dado')"));
            cliente.Execute(QStringLiteral("DELETE FROM ALUMNOS WHERE Nombre = 'Dado'"));
            cliente.Execute(QStringLiteral("DELETE FROM INTRANET WHERE Texto = 'Dado'"));
            cliente.Execute(QStringLiteral("INSERT INTO CLASES (Clase, Nombre) VALUES (9, 'Tarde')"));
            return path;
        };
        const auto run = [&](const QString& path, int moment, QByteArray* out) {
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(),
                        {QLatin1String(RestoreArgument), path, backup, QString::number(moment)});
            if (!child.waitForFinished(60000))
                return false;
            if (out)
                *out = child.readAllStandardOutput().trimmed();
            return moment == 0 ? child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0
                               : child.exitStatus() == QProcess::CrashExit;
        };
        const QString whole = live(QStringLiteral("whole.MDB"));
        const QList<qint64> liveCounters = countersOf(whole);
        for (int i = 0; i < liveCounters.size(); ++i)
            QVERIFY(liveCounters.at(i) > backupCounters.at(i));
        QByteArray moments;
        QVERIFY(run(whole, 0, &moments));
        QVERIFY(!moments.isEmpty());
        QCOMPARE(countersOf(whole), liveCounters);
        // Each sync and the write after it (the last of a step's and the first of the next), the
        // first and last moments, and every tenth write between.
        QList<int> cuts;
        for (int i = 0; i < moments.size(); ++i)
            if (moments.at(i) == 's' || (i > 0 && moments.at(i - 1) == 's') || i == 0 || i == moments.size() - 1
                || i % 10 == 5)
                cuts << i + 1;
        int restored = 0;
        for (const int cut : std::as_const(cuts)) {
            const QString path = live(QStringLiteral("cut-%1.MDB").arg(cut));
            QVERIFY2(run(path, cut, nullptr), qPrintable(QStringLiteral("moment %1").arg(cut)));
            {
                Cliente next; // its opening rolls a change cut short back
                next.ObrirBD(path);
            }
            QCOMPARE(FixtureDatabase::queryRow(path, QStringLiteral("PRAGMA integrity_check")).value(0).toString(),
                     QStringLiteral("ok"));
            const bool isRestored =
                FixtureDatabase::queryRow(path, QStringLiteral("SELECT COUNT(*) FROM CLASES WHERE Clase = 9")).value(0).toInt() == 0;
            restored += isRestored ? 1 : 0;
            const QList<qint64> counters = countersOf(path);
            for (int i = 0; i < counters.size(); ++i)
                QVERIFY2(counters.at(i) >= liveCounters.at(i),
                         qPrintable(QStringLiteral("cut at moment %1 of %2 (%3), the file %4: counter %5 at %6, "
                                                   "the live one at %7, the backup's at %8")
                                        .arg(cut)
                                        .arg(moments.size())
                                        .arg(QLatin1String(moments))
                                        .arg(isRestored ? QStringLiteral("restored") : QStringLiteral("as it was"))
                                        .arg(i == 0 ? QStringLiteral("ALUMNOS") : QStringLiteral("INTRANET"))
                                        .arg(counters.at(i))
                                        .arg(liveCounters.at(i))
                                        .arg(backupCounters.at(i))));
        }
        // Cuts before the copy's pages went in and after.
        QVERIFY(restored > 0 && restored < cuts.size());
        qInfo("%lld cuts of %lld moments: %lld left the file as it was, %d restored", qint64(cuts.size()),
              qint64(moments.size()), qint64(cuts.size() - restored), restored);
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 5 && qstrcmp(argv[1], RestoreArgument) == 0)
        return restoreAndDie(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), QByteArray(argv[4]).toInt());
    TestClienteRestore test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_cliente_restore.moc"
