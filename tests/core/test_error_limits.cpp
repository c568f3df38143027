/*
 * Checks how Limits_Error settles the error coefficient and the penalty of a student for a course
 * type: a value of the student's that is zero or empty gives way to the centre's, each on its own.
 * The fixture database is created and opened again before each test, which then writes its values
 * to ALUMNOS and CONFIG and makes the call. The results come back through the last two arguments,
 * whose starting values matter, since for a type without columns they are what is judged.
 */
#include "db/Cliente.h"
#include "core/ErrorLimits.h"
#include "support/FixtureDatabase.h"

#include <QTemporaryDir>
#include <QtTest>

// Limits of student 1 of the fixture for each course type, with the centre's values set apart.
class TestErrorLimits : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    QString path_;
    // Declared after dir_, so it is destroyed first, while the folder with its database still
    // exists.
    Cliente cliente_;

    // Column names cannot be bound as parameters, so they are put into the statement's text; the
    // values go through the placeholders, which lets a row pass an empty QVariant.
    void setStudent(const QString& coefficientColumn, const QVariant& coefficient,
                    const QString& penaltyColumn, const QVariant& penalty)
    {
        cliente_.Execute(QStringLiteral("UPDATE ALUMNOS SET %1=?, %2=? WHERE CODIGO=1")
                             .arg(coefficientColumn, penaltyColumn),
                         {coefficient, penalty});
    }

    // There is no WHERE, so every row of CONFIG takes these values.
    void setCentre(const QVariant& coefficient, const QVariant& penalty)
    {
        cliente_.Execute(QStringLiteral("UPDATE CONFIG SET COEFERROR=?, PENALIZA=?"),
                         {coefficient, penalty});
    }

private slots:
    // Qt Test calls this before each test and each data row, so no row sees the values written by
    // another.
    void init()
    {
        path_ = FixtureDatabase::createFixtureDatabase(dir_.filePath("Pulsoria.MDB"));
        cliente_.Iniciar(0);
        cliente_.ObrirBD(path_);
    }
    // Runs after a failed test too, so the database is closed before init() creates it again at
    // the same path.
    void cleanup() { cliente_.TancarBD(); }

    void replacesEachZeroByTheCentre_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("coefficientColumn");
        QTest::addColumn<QString>("penaltyColumn");
        // These two are QVariant so that a row can hold an empty value as well as a zero.
        QTest::addColumn<QVariant>("studentCoefficient");
        QTest::addColumn<QVariant>("studentPenalty");
        QTest::addColumn<double>("coefficient");
        QTest::addColumn<int>("penalty");
        // Centre: COEFERROR 5, PENALIZA 1.
        QTest::newRow("learning: own penalty, centre coefficient")
            << 1 << "err_apren" << "pen_apren" << QVariant(0) << QVariant(3) << 5.0 << 3;
        // The two values are settled separately: 12.5 is kept, while the penalty 0 becomes the
        // centre's 1.
        QTest::newRow("alphanumeric: own coefficient, centre penalty")
            << 2 << "err_alfa" << "pen_alfa" << QVariant(12.5) << QVariant(0) << 12.5 << 1;
        QTest::newRow("speed: both own")
            << 3 << "err_velo" << "pen_velo" << QVariant(10) << QVariant(2) << 10.0 << 2;
        QTest::newRow("dictation: both centre")
            << 4 << "err_dicta" << "pen_dicta" << QVariant(0) << QVariant(0) << 5.0 << 1;
        QTest::newRow("empty columns count as 0")
            << 3 << "err_velo" << "pen_velo" << QVariant() << QVariant() << 5.0 << 1;
    }
    void replacesEachZeroByTheCentre()
    {
        QFETCH(int, type);
        QFETCH(QString, coefficientColumn);
        QFETCH(QString, penaltyColumn);
        QFETCH(QVariant, studentCoefficient);
        QFETCH(QVariant, studentPenalty);
        QFETCH(double, coefficient);
        QFETCH(int, penalty);
        setCentre(5, 1);
        setStudent(coefficientColumn, studentCoefficient, penaltyColumn, studentPenalty);
        // No row expects -1, so a result left unwritten would fail.
        double gotCoefficient = -1;
        int gotPenalty = -1;
        Limits_Error(cliente_, 1, type, gotCoefficient, gotPenalty);
        QCOMPARE(gotCoefficient, coefficient);
        QCOMPARE(gotPenalty, penalty);
    }

    void otherTypeKeepsValuesPassedIn()
    {
        setCentre(5, 1);
        double coefficient = 0;
        int penalty = 0;
        // Type 7 has no columns, so the values passed in are judged: 0 and 0 become 5 and 1, while
        // 8 and 4 below stay.
        Limits_Error(cliente_, 1, 7, coefficient, penalty);
        QCOMPARE(coefficient, 5.0);
        QCOMPARE(penalty, 1);
        coefficient = 8;
        penalty = 4;
        Limits_Error(cliente_, 1, 0, coefficient, penalty);
        QCOMPARE(coefficient, 8.0);
        QCOMPARE(penalty, 4);
    }

    // A centre's zero is final: no other default replaces it, while the penalty still comes from
    // the centre.
    void centreWithoutLimitGivesZeroCoefficient()
    {
        setCentre(0, 1);
        setStudent("err_velo", 0, "pen_velo", 0);
        double coefficient = -1;
        int penalty = -1;
        Limits_Error(cliente_, 1, 3, coefficient, penalty);
        QCOMPARE(coefficient, 0.0);
        QCOMPARE(penalty, 1);
    }

    void teacherWithoutRowGetsTheCentreLimits()
    {
        setCentre(7.5, 2);
        double coefficient = -1;
        int penalty = -1;
        // The code -1 finds no student, so both values come from CONFIG.
        Limits_Error(cliente_, -1, 1, coefficient, penalty);
        QCOMPARE(coefficient, 7.5);
        QCOMPARE(penalty, 2);
    }
};

QTEST_GUILESS_MAIN(TestErrorLimits)
#include "test_error_limits.moc"
