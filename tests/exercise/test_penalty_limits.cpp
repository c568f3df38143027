// The speed course's penalty as the student's row and CONFIG give it, and the errors the
// results panel counts under it: a penalty of 0 everywhere still counts every error.
#include "FakeClock.h"

#include "core/ErrorLimits.h"
#include "support/FixtureDatabase.h"
#include "db/Cliente.h"
#include "exercise/Finestra_Resultats.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

// Each row writes the two stored penalties, reads back the one in force, and then feeds it to a
// real panel to see how two wrong keys are counted.
class TestPenaltyLimits : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    // Declared after the directory, so it is destroyed first, while the database file's folder
    // still exists.
    Cliente cliente_;

private slots:
    // Qt Test calls this before each data row, so the database is opened afresh for every row.
    void init()
    {
        cliente_.Iniciar(0);
        cliente_.ObrirBD(FixtureDatabase::createFixtureDatabase(dir_.filePath("Pulsoria.MDB")));
    }
    void cleanup() { cliente_.TancarBD(); }

    void errorsCountedUnderThePenalty_data()
    {
        QTest::addColumn<QVariant>("student");
        QTest::addColumn<QVariant>("centre");
        QTest::addColumn<int>("penalty");
        QTest::addColumn<qint64>("penalised");  // after two wrong keys
        QTest::addColumn<qint64>("real");
        // A stored 0 and an empty field must end alike, as penalty 1.
        QTest::newRow("both 0") << QVariant(0) << QVariant(0) << 1 << qint64(2) << qint64(0);
        QTest::newRow("both empty") << QVariant() << QVariant() << 1 << qint64(2) << qint64(0);
        QTest::newRow("1 from the student") << QVariant(1) << QVariant(0) << 1 << qint64(2) << qint64(0);
        QTest::newRow("3 from the student") << QVariant(3) << QVariant(0) << 3 << qint64(6) << qint64(2);
        QTest::newRow("1 from CONFIG") << QVariant(0) << QVariant(1) << 1 << qint64(2) << qint64(0);
        QTest::newRow("3 from CONFIG") << QVariant(0) << QVariant(3) << 3 << qint64(6) << qint64(2);
        // CONFIG's 3 counts only when the student's row gives no penalty of its own.
        QTest::newRow("the student's before CONFIG")
            << QVariant(1) << QVariant(3) << 1 << qint64(2) << qint64(0);
    }
    void errorsCountedUnderThePenalty()
    {
        QFETCH(QVariant, student);
        QFETCH(QVariant, centre);
        QFETCH(int, penalty);
        cliente_.Execute(QStringLiteral("UPDATE ALUMNOS SET PEN_VELO=? WHERE CODIGO=1"), {student});
        cliente_.Execute(QStringLiteral("UPDATE CONFIG SET PENALIZA=?"), {centre});
        double coefficient = 0;
        int got = 0;
        // The coefficient is filled in as well but plays no part here.
        Limits_Error(cliente_, 1, 3, coefficient, got);
        QCOMPARE(got, penalty);

        // As the speed course starts a run: the panel first, then the penalty.
        FakeClock clock;
        Finestra_Resultats panel(nullptr, &clock);
        panel.setActivar(true);
        panel.setPenalizacion(got);
        clock.advanceSeconds(30);
        panel.setPulsacions(50);
        // Each wrong key is reported as the current total plus one, and the panel raises it to the
        // penalty: with 3, the totals run 3, then 6.
        for (int i = 0; i < 2; ++i)
            panel.setFallos(panel.Fallos() + 1);
        QTEST(panel.Fallos(), "penalised");
        QTEST(panel.ErrorsReals(), "real");
        QCOMPARE(panel.lbErrores->text(), QString::number(panel.Fallos()));
        // The coefficient uses the penalised total: 6 errors in 50 keystrokes make 12, not 4.
        QCOMPARE(panel.Coeficient(), panel.Fallos() * 100.0 / 50);
    }
};

QTEST_MAIN(TestPenaltyLimits)
#include "test_penalty_limits.moc"
