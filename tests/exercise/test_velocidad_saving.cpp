/*
 * Checks against a real database file that a finished attempt is stored whole or not at all. Most
 * tests call saveExerciseResult() and read the tables back by the file's path, apart from the
 * connection that wrote them. For the crash tests the program starts itself again as a child,
 * which makes one save and is ended at a chosen write or sync. SyncCounter supplies the count of
 * these moments and must be installed before a database is opened.
 */
#include "db/Cliente.h"
#include "db/DatabaseError.h"
#include "support/FixtureDatabase.h"
#include "support/SyncCounter.h"
#include "core/ValueRules.h"
#include "exercise/ResultSaveRetry.h"
#include "exercise/ResultSaving.h"
#include "localisation/RecordingPresenter.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <limits>

namespace {

// Builds a letter with the given number of errors by counting them up one at a time. The other
// values are the same for each exercise; the tests find the letters under the exercise number of
// the result they are saved with.
tError letter(const QString& name, int errors)
{
    tError e;
    e.Definicio(name, 3, 1, 1, 0);
    for (int i = 0; i < errors; ++i)
        e.inc_error();
    return e;
}

// The sample attempt, with figures that agree: 6 keystrokes in 30 seconds make 12 a minute, and 2
// errors in 6 are 33.33 %. The two errors appear again as two letters, two fingers and two rows.
// Finger and row counts not set here are expected as 0.
ExerciseResult attempt(int exercise)
{
    ExerciseResult r;
    r.fecha = QDate(2026, 12, 14);
    r.Alumno = 1;
    r.Curso = 3;
    r.Leccion = 1;
    r.Ejercicio = exercise;
    r.Texto = QStringLiteral("Ab cd");
    r.tiempo = QStringLiteral("00:00:30");
    r.PPM = 6;
    r.PPM_BRUTAS = 12;
    r.PPM_NETAS = 10;
    r.Errores = 2;
    r.Coef = 33.33;
    r.manoIzquierda.nMenique = 1;
    r.manoDerecha.nPulgar = 1;
    r.filas.nNormal = 1;
    r.filas.nInferior = 1;
    r.letras = {letter(QStringLiteral("a"), 1), letter(QStringLiteral("_DRET"), 1)};
    return r;
}

// Shared by the parent, which passes it to the child, and by main(), which recognises the child by
// it.
const char* const SaveArgument = "--save-and-die";

// The child: one save of exercise 2, the process ended at the given moment of it (0: never).
// Prints the moments the save went through.
int saveAndDie(const QString& path, int moment)
{
    SyncCounter::install();
    Cliente cliente;
    cliente.ObrirBD(path);
    // Armed only once the database is open, so the process ends inside the save and not while
    // opening.
    SyncCounter::killAt(moment);
    saveExerciseResult(cliente, attempt(2), 1);
    // Reached only if the process was not ended. The parent reads this line to learn how many
    // moments a save has and which of them are syncs.
    std::printf("%s\n", SyncCounter::moments().constData());
    return 0;
}

} // namespace

// Storing one finished speed-course attempt: the result row, its letters and the student's
// position, all or nothing.
class TestVelocidadSaving : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    // Names the file both for cliente_ and for the queries of row(), so a test that saves
    // elsewhere has to query by its own path.
    QString path_;
    Cliente cliente_;

    // Reads by path and not through cliente_, so a check does not depend on the state of the
    // connection under test.
    QVariantList row(const QString& sql, const QVariantList& values = {})
    {
        return FixtureDatabase::queryRow(path_, sql, values);
    }
    // The table name is put into the text because SQL takes no placeholder for it.
    int count(const QString& table)
    {
        return row(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Curso=3").arg(table)).value(0).toInt();
    }

private slots:
    // Runs once before the first init(), and so before any database is opened.
    void initTestCase() { SyncCounter::install(); }

    // Each test gets a newly made file under the same name. The previous connection has been
    // closed by cleanup().
    void init()
    {
        path_ = FixtureDatabase::createFixtureDatabase(dir_.filePath(QStringLiteral("Pulsoria.MDB")));
        cliente_.Iniciar(0);
        cliente_.ObrirBD(path_);
    }
    // Also runs after the crash test, which has already closed cliente_ itself, so closing twice
    // has to be harmless.
    void cleanup() { cliente_.TancarBD(); }

    void firstAttemptAddsTheRowItsLettersAndThePosition()
    {
        saveExerciseResult(cliente_, attempt(2), 1);

        const QVariantList r = row(QStringLiteral(
            "SELECT fecha, Texto, tiempo, PPM, PPM_BRUTAS, PPM_NETAS, Errores, Coef, Menique_izq, "
            "pulgar_der, Normal, Inferior, indice_izq FROM EJER_ALUM WHERE Curso=3 AND Alumno=1 "
            "AND Leccion=1 AND Ejercicio=2"));
        QCOMPARE(r.value(0).toString(), QStringLiteral("2026-12-14"));
        QCOMPARE(r.value(1).toString(), QStringLiteral("Ab cd"));
        QCOMPARE(r.value(2).toString(), QStringLiteral("00:00:30"));
        QCOMPARE(r.value(3).toInt(), 6);
        QCOMPARE(r.value(4).toDouble(), 12.0);
        QCOMPARE(r.value(5).toDouble(), 10.0);
        QCOMPARE(r.value(6).toDouble(), 2.0);
        // The coefficient passes through single precision on its way to the table, so 33.33 comes
        // back as about 33.330002 and has to be compared as a float.
        QCOMPARE(float(r.value(7).toDouble()), 33.33f);
        QCOMPARE(r.value(8).toInt(), 1);
        QCOMPARE(r.value(9).toInt(), 1);
        QCOMPARE(r.value(10).toInt(), 1);
        QCOMPARE(r.value(11).toInt(), 1);
        // A finger without errors is stored as 0.
        QCOMPARE(r.value(12).toInt(), 0);

        QCOMPARE(count(QStringLiteral("EJER_LETRAS")), 2);
        QCOMPARE(row(QStringLiteral("SELECT Errores FROM EJER_LETRAS WHERE Curso=3 AND LETRA=?"),
                     {QStringLiteral("_DRET")}).value(0).toInt(), 1);
        QCOMPARE(row(QStringLiteral("SELECT Curso, Leccion, Ejercicio FROM ALUMNOS WHERE CODIGO=1")),
                 (QVariantList{3, 1, 2}));
    }

    // Every column of the row, with the storage type it has always had (a later attempt's
    // rewrite gives the same as a first one).
    void everyColumnStoredWithItsType_data()
    {
        QTest::addColumn<bool>("overwrite");
        QTest::newRow("new row") << false;
        QTest::newRow("overwritten row") << true;
    }
    void everyColumnStoredWithItsType()
    {
        QFETCH(bool, overwrite);
        if (overwrite) {
            // The earlier attempt differs in text, numbers and counts. The ring finger's 5 and the
            // upper row's 4 must come back as 0, which shows that a rewrite also writes the zeros.
            ExerciseResult earlier = attempt(2);
            earlier.fecha = QDate(2026, 1, 5);
            earlier.Texto = QStringLiteral("x");
            earlier.PPM = 99;
            earlier.PPM_BRUTAS = 1.5;
            earlier.Errores = 7.25;
            earlier.manoIzquierda.nAnular = 5;
            earlier.filas.nSuperior = 4;
            saveExerciseResult(cliente_, earlier, 1);
        }
        saveExerciseResult(cliente_, attempt(2), 1);
        const QList<std::pair<const char*, QVariant>> expected{
            {"fecha", QStringLiteral("2026-12-14")}, {"Alumno", 1}, {"Curso", 3}, {"Leccion", 1}, {"Ejercicio", 2},
            {"Texto", QStringLiteral("Ab cd")}, {"tiempo", QStringLiteral("00:00:30")}, {"PPM", 6},
            {"PPM_BRUTAS", 12.0}, {"PPM_NETAS", 10.0}, {"Errores", 2.0}, {"Coef", double(33.33f)},
            {"Menique_izq", 1}, {"anular_izq", 0}, {"medio_izq", 0}, {"indice_izq", 0}, {"pulgar_izq", 0},
            {"Menique_der", 0}, {"anular_der", 0}, {"medio_der", 0}, {"indice_der", 0}, {"pulgar_der", 1},
            {"Superior", 0}, {"Dominante", 0}, {"Normal", 1}, {"Inferior", 1}};
        QCOMPARE(count(QStringLiteral("EJER_ALUM")), 1);
        for (const auto& [column, value] : expected) {
            // typeof() gives the storage class the value really has. It is needed beside the
            // value, because 12.0 and 12 both turn into the text "12" and would compare as equal.
            const QVariantList stored = row(QStringLiteral("SELECT %1, typeof(%1) FROM EJER_ALUM WHERE Curso=3").arg(
                QLatin1String(column)));
            const QString type = value.typeId() == QMetaType::QString ? QStringLiteral("text")
                                 : value.typeId() == QMetaType::Double ? QStringLiteral("real")
                                                                       : QStringLiteral("integer");
            QVERIFY2(stored.value(1).toString() == type, column);
            QVERIFY2(stored.value(0).toString() == value.toString(), column);
        }
    }

    // The second save has no errors at all. It must reuse the one result row, clear its counts and
    // remove both old letters; the blank at the end of the text has to survive.
    void laterAttemptRewritesTheRowAndReplacesItsLetters()
    {
        saveExerciseResult(cliente_, attempt(2), 1);
        ExerciseResult again = attempt(2);
        again.Texto = QStringLiteral("Ab cd ");
        again.Errores = 0;
        again.Coef = 0;
        again.manoIzquierda = {};
        again.manoDerecha = {};
        again.filas = {};
        again.letras.clear();
        saveExerciseResult(cliente_, again, 1);

        QCOMPARE(count(QStringLiteral("EJER_ALUM")), 1);
        QCOMPARE(row(QStringLiteral("SELECT Texto, Errores, Menique_izq, Normal FROM EJER_ALUM "
                                    "WHERE Curso=3")),
                 (QVariantList{QStringLiteral("Ab cd "), 0.0, 0, 0}));
        QCOMPARE(count(QStringLiteral("EJER_LETRAS")), 0);
    }

    // Replacing the letters of exercise 2 with none must not touch the two of exercise 1, so the
    // removal has to go by the full key.
    void otherKeysAreLeftAlone()
    {
        saveExerciseResult(cliente_, attempt(1), 1);
        saveExerciseResult(cliente_, attempt(2), 1);
        ExerciseResult clean = attempt(2);
        clean.letras.clear();
        saveExerciseResult(cliente_, clean, 1);
        QCOMPARE(count(QStringLiteral("EJER_ALUM")), 2);
        QCOMPARE(row(QStringLiteral("SELECT COUNT(*) FROM EJER_LETRAS WHERE Ejercicio=1")).value(0).toInt(), 2);
    }

    // An attempt without typed text still gets a row, with a single blank in the text column.
    void emptyTextIsStoredAsOneBlank()
    {
        ExerciseResult r = attempt(1);
        r.Texto.clear();
        saveExerciseResult(cliente_, r, 1);
        QCOMPARE(row(QStringLiteral("SELECT Texto FROM EJER_ALUM WHERE Curso=3")).value(0).toString(),
                 QStringLiteral(" "));
    }

    // A good attempt is stored first, so there is something to lose: when the second save fails,
    // the old text and both old letters must be back.
    void aFailureKeepsNothing()
    {
        saveExerciseResult(cliente_, attempt(2), 1);
        // The last of the three writes fails.
        FixtureDatabase::queryRow(path_, QStringLiteral(
            "CREATE TRIGGER refuse BEFORE UPDATE ON ALUMNOS BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        ExerciseResult r = attempt(2);
        r.Texto = QStringLiteral("changed");
        r.letras = {letter(QStringLiteral("z"), 4)};
        r.Leccion = 1;

        QVERIFY_THROWS_EXCEPTION(DatabaseError, saveExerciseResult(cliente_, r, 1));

        QVERIFY(cliente_.IsOpen());
        // The transaction has to be closed as well, or the next save on this connection would
        // start inside the failed one.
        QVERIFY(!cliente_.InTransaction());
        QCOMPARE(row(QStringLiteral("SELECT Texto FROM EJER_ALUM WHERE Curso=3")).value(0).toString(),
                 QStringLiteral("Ab cd"));
        QCOMPARE(count(QStringLiteral("EJER_LETRAS")), 2);
        QCOMPARE(row(QStringLiteral("SELECT COUNT(*) FROM EJER_LETRAS WHERE LETRA='z'")).value(0).toInt(), 0);
    }

    // A value no import would take back is not stored: it would keep the student's whole file
    // from travelling. Nothing of the attempt is written; the box says which value and offers no
    // Retry, which would only meet it again.
    void aValueNoImportTakesIsNotStored_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("column");
        QTest::newRow("a speed that is no finite number") << 0 << "PPM_NETAS";
        QTest::newRow("a typed text over 1 MB") << 1 << "Texto";
        QTest::newRow("exercise 40000") << 2 << "Ejercicio";
    }
    void aValueNoImportTakesIsNotStored()
    {
        QFETCH(int, which);
        QFETCH(QString, column);
        ExerciseResult r = attempt(2);
        if (which == 0)
            r.PPM_NETAS = std::numeric_limits<double>::infinity();
        else if (which == 1)
            r.Texto = QString(ValueRules::MemoBytes + 1, QLatin1Char('x'));
        else
            r.Ejercicio = 40000;
        // Kept from before the attempts to save, so the end of the test can show that the position
        // did not move either.
        const QVariantList position = row(QStringLiteral("SELECT Curso, Leccion, Ejercicio FROM ALUMNOS WHERE CODIGO=1"));
        try {
            saveExerciseResult(cliente_, r, 1);
            QFAIL("stored");
        } catch (const ValueRules::Refused& refused) {
            // The refusal names the table and column, and the box shown later is built from the
            // same two.
            QCOMPARE(refused.rejection().table, QStringLiteral("EJER_ALUM"));
            QCOMPARE(refused.rejection().column, column);
        }
        // Creating it is enough for the box to land in it; the save with retry reports to the user
        // instead of throwing and returns false.
        RecordingPresenter boxes;
        QVERIFY(!saveExerciseResultWithRetry(cliente_, r, 1, QStringLiteral("Velocidad")));
        QCOMPARE(boxes.shown.size(), 1);
        QCOMPARE(boxes.shown.first().style, vbOKOnly + vbCritical);
        QVERIFY2(boxes.shown.first().text.contains(QStringLiteral("(tabla EJER_ALUM, campo %1: ").arg(column)),
                 qPrintable(boxes.shown.first().text));
        QCOMPARE(count(QStringLiteral("EJER_ALUM")), 0);
        QCOMPARE(count(QStringLiteral("EJER_LETRAS")), 0);
        QCOMPARE(row(QStringLiteral("SELECT Curso, Leccion, Ejercicio FROM ALUMNOS WHERE CODIGO=1")), position);
    }

    // A save is durable with the fewest syncs a rollback journal allows: the journal, its
    // folder, the journal's header, the database.
    void aSaveSyncsFourTimes_data()
    {
        QTest::addColumn<bool>("overwrite");
        QTest::newRow("new row") << false;
        QTest::newRow("overwritten row") << true;
    }
    void aSaveSyncsFourTimes()
    {
        QFETCH(bool, overwrite);
        if (overwrite)
            saveExerciseResult(cliente_, attempt(2), 1);
        // The counter runs on through the whole program, so only the difference belongs to this
        // save. Rewriting a row may cost no more syncs than adding one.
        const int before = SyncCounter::syncs();
        saveExerciseResult(cliente_, attempt(2), 1);
        QCOMPARE(SyncCounter::syncs() - before, 4);
    }

    // A workstation killed in the middle of a save: the next one to open the file finds it
    // whole, with the result and its letters both stored or both absent.
    void aKilledSaveLeavesBothOrNeither_data()
    {
        QTest::addColumn<bool>("overwrite");
        QTest::newRow("new row") << false;
        QTest::newRow("overwritten row") << true;
    }
    void aKilledSaveLeavesBothOrNeither()
    {
        QFETCH(bool, overwrite);
        cliente_.TancarBD();
        // Runs this same program as the child and tells whether it ended as intended: normally
        // with code 0 when nothing is to be cut, by a crash otherwise. A child that outlives its
        // cut therefore fails the test.
        const auto run = [&](const QString& path, int moment, QByteArray* out) {
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(),
                        {QLatin1String(SaveArgument), path, QString::number(moment)});
            if (!child.waitForFinished(30000))
                return false;
            if (out)
                *out = child.readAllStandardOutput().trimmed();
            return moment == 0 ? child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0
                               : child.exitStatus() == QProcess::CrashExit;
        };
        // Each cut needs its own file, since the one before has been interrupted. For an overwrite
        // it first stores an attempt with another text and the letter "q", so old and new can be
        // told apart.
        const auto fresh = [&](const QString& name) {
            const QString path = FixtureDatabase::createFixtureDatabase(dir_.filePath(name));
            if (overwrite) {
                Cliente earlier;
                earlier.ObrirBD(path);
                ExerciseResult r = attempt(2);
                r.Texto = QStringLiteral("earlier");
                r.letras = {letter(QStringLiteral("q"), 1)};
                saveExerciseResult(earlier, r, 1);
            }
            return path;
        };
        QByteArray moments;
        // A run without a cut gives the list of moments, one character each with "s" for a sync,
        // from which the cuts are chosen.
        QVERIFY(run(fresh(QStringLiteral("whole.MDB")), 0, &moments));
        QCOMPARE(moments.count('s'), 4);
        // Each sync, the first and last writes, and writes between.
        QList<int> cuts;
        // Moments count from 1, because 0 means no cut, so index i becomes i + 1. The last
        // condition adds indexes 2, 7, 12 and so on, which are moments 3, 8 and 13.
        for (int i = 0; i < moments.size(); ++i)
            if (moments.at(i) == 's' || i == 0 || i == moments.size() - 1 || i % 5 == 2)
                cuts << i + 1;
        for (const int cut : std::as_const(cuts)) {
            const QString path = fresh(QStringLiteral("cut-%1.MDB").arg(cut));
            QVERIFY2(run(path, cut, nullptr), qPrintable(QStringLiteral("moment %1").arg(cut)));
            {
                // In a block of its own, so this connection is gone before the file is examined.
                Cliente next; // its opening rolls a save cut short back
                next.ObrirBD(path);
            }
            QCOMPARE(FixtureDatabase::queryRow(path, QStringLiteral("PRAGMA integrity_check")).value(0).toString(),
                     QStringLiteral("ok"));
            const QString text = FixtureDatabase::queryRow(path, QStringLiteral("SELECT Texto FROM EJER_ALUM "
                                                                                "WHERE Curso=3 AND Ejercicio=2"))
                                     .value(0).toString();
            const QString letters = FixtureDatabase::queryRow(path, QStringLiteral("SELECT group_concat(LETRA) FROM "
                                                                                   "EJER_LETRAS WHERE Curso=3 AND "
                                                                                   "Ejercicio=2"))
                                        .value(0).toString();
            // What an undone save must leave. Without an earlier attempt both are empty, as a
            // missing row and a group_concat() over no rows read as empty text.
            const QString before = overwrite ? QStringLiteral("earlier") : QString();
            const QString lettersBefore = overwrite ? QStringLiteral("q") : QString();
            // Text and letters are judged together: the new text beside the letter "q" would be
            // neither stored nor absent, and the test would fail.
            const bool stored = text == QStringLiteral("Ab cd") && letters == QStringLiteral("a,_DRET");
            const bool absent = text == before && letters == lettersBefore;
            QVERIFY2(stored || absent, qPrintable(QStringLiteral("moment %1: '%2' '%3'").arg(cut).arg(text, letters)));
        }
    }
};

// Written out because the child has to branch off before any test runs. It is recognised by four
// arguments: the program, the flag, the database path and the moment.
int main(int argc, char** argv)
{
    // Has to exist in both roles; the parent also needs it to find the path of its own program for
    // starting the child.
    QCoreApplication app(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], SaveArgument) == 0)
        return saveAndDie(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
    TestVelocidadSaving test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_velocidad_saving.moc"
