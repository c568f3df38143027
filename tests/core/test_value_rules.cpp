// The value rules kept beside the schema: every column a student's file or the previous
// version's import carries has one (a column added to those tables fails here until it is given
// one), every rule names a column of the schema, and the rules judge values alike whatever the
// workstation's time zone.
#include "administration/StudentTransfer.h"
#include "core/ValueRules.h"
#include "support/LocalTimeZone.h"
#include "db/outside/SchemaCheck.h"
#include "maintenance/ImportTables.h"

#include <QFile>
#include <QtTest>

using ValueRules::Problem;

namespace {

// The tables an import writes from outside values: a student's file, the previous version's.
QStringList importedTables()
{
    // A table that both sources name is listed twice, which only makes the caller check it again.
    // Optional tables of the student's file are left out.
    QStringList tables;
    for (const ExpectedSchema::Table& table : StudentTransfer::FileSchema().tables)
        if (!table.optional)
            tables << table.name;
    for (const ImportTable& table : ImportTables::copied())
        tables << QString::fromLatin1(table.name);
    return tables;
}

} // namespace

// The first two tests hold the rules and the schema against each other in both directions, and the
// other two run values through ValueRules::Check. A new column of an imported table therefore
// needs its line in value_rules.tsv before this class passes.
class TestValueRules : public QObject
{
    Q_OBJECT

private slots:
    void everyColumnAnImportWritesHasARule()
    {
        const QStringList tables = importedTables();
        // Makes sure that the list really holds the known tables, since the loop below would pass
        // on an empty list without checking anything.
        QVERIFY(tables.contains(QStringLiteral("ALUMNOS")) && tables.contains(QStringLiteral("EJER_ALUM"))
                && tables.contains(QStringLiteral("EJER_LETRAS")));
        for (const QString& name : tables) {
            const ExpectedSchema::Table* table = SchemaCheck::program().table(name);
            // Has to come before the loop over the columns, which dereferences the pointer.
            QVERIFY2(table, qPrintable(name));
            for (const QString& column : table->columns)
                QVERIFY2(ValueRules::RuleOf(name, column),
                         qPrintable(QStringLiteral("%1.%2 has no line in data/schema/value_rules.tsv").arg(name, column)));
        }
    }

    void everyRuleNamesAColumnOfTheSchema()
    {
        // PULSORIA_SOURCE_DIR must be a string literal, because it is joined to the path when the
        // code is compiled. Text mode turns CR LF into LF, so no CR stays on the last field of a
        // line.
        QFile file(QStringLiteral(PULSORIA_SOURCE_DIR "/data/schema/value_rules.tsv"));
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        int rules = 0;
        bool heading = true;
        for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
            if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            // The first line that is neither blank nor a # comment holds the column titles and is
            // no rule.
            if (heading) {
                heading = false;
                continue;
            }
            const QStringList fields = line.split(QLatin1Char('\t'));
            // Also guards the accesses to fields[0] and fields[1] below: a line with too few tabs
            // ends the test here.
            QCOMPARE(fields.size(), 3);
            const ExpectedSchema::Table* table = SchemaCheck::program().table(fields[0]);
            QVERIFY2(table && table->columns.contains(fields[1], Qt::CaseInsensitive), qPrintable(line));
            QVERIFY2(ValueRules::RuleOf(fields[0], fields[1]), qPrintable(line));
            ++rules;
        }
        // A file that opens but yields next to nothing would pass the loop, so a minimum number of
        // rules is asked for.
        QVERIFY(rules > 100);
    }

    void valuesJudged_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("problem"); // -1: taken
        const int taken = -1;
        // 32767 is the largest signed 16-bit number and is still taken; 40000 in the next row is
        // past it.
        QTest::newRow("exercise 32767") << "ALUMNOS" << "Ejercicio" << QVariant(32767) << taken;
        QTest::newRow("exercise 40000") << "ALUMNOS" << "Ejercicio" << QVariant(40000) << int(Problem::NotWholeInRange);
        QTest::newRow("a student's exercise left Null") << "ALUMNOS" << "Ejercicio" << QVariant() << taken;
        // Whether Null is taken depends on the table as well: the same column name allows it in
        // ALUMNOS and not in EJER_ALUM, where it is reported as a number out of range.
        QTest::newRow("a result's exercise Null") << "EJER_ALUM" << "Ejercicio" << QVariant() << int(Problem::NotWholeInRange);
        // Fifty characters are the longest name taken. Table and column are spelled in another
        // case than in the next row, and the rule has to be found for both.
        QTest::newRow("a name of 50") << "alumnos" << "NOMBRE" << QVariant(QString(50, QLatin1Char('n'))) << taken;
        QTest::newRow("a name of 51") << "ALUMNOS" << "Nombre" << QVariant(QString(51, QLatin1Char('n'))) << int(Problem::TooLong);
        // 2147483648 is 2^31, one more than the largest signed 32-bit number, and is passed as a
        // double.
        QTest::newRow("a speed of 2147483648") << "EJER_ALUM" << "PPM" << QVariant(2147483648.0) << int(Problem::TooLarge);
        QTest::newRow("a flag of 2") << "ALUMNOS" << "Acc_Velo" << QVariant(2) << taken;
        // Zero bytes are fine in binary data; the next row shows that a null character inside a
        // text is refused.
        QTest::newRow("a photo") << "ALUMNOS" << "foto" << QVariant(QByteArray(3, '\0')) << taken;
        QTest::newRow("a null character") << "ALUMNOS" << "Direccion" << QVariant(QStringLiteral("a") + QChar(0)) << int(Problem::NulCharacter);
        // Without a rule a value passes whatever its length; here it has 500 characters.
        QTest::newRow("a column without a rule") << "BASEDATOS" << "NIF" << QVariant(QString(500, QLatin1Char('x'))) << taken;
        QTest::newRow("a date and time") << "INTRANET" << "fecha" << QVariant(QStringLiteral("2005-10-30T02:30:00")) << taken;
        QTest::newRow("a date with a blank") << "EJER_ALUM" << "fecha" << QVariant(QStringLiteral("2005-03-27 02:30:00")) << taken;
        QTest::newRow("no date") << "EJER_ALUM" << "fecha" << QVariant(QStringLiteral("2005-02-30")) << int(Problem::NotADate);
    }
    void valuesJudged()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(int, problem);
        // Columns and values are two lists matched by position, here with one entry each. The 4 is
        // the row number, which a rejection has to hand back unchanged.
        const auto rejection = ValueRules::Check(table, {column}, {value}, 4);
        QCOMPARE(rejection ? int(rejection->problem) : -1, problem);
        if (rejection) {
            QCOMPARE(rejection->row, qint64(4));
            QCOMPARE(rejection->column, column);
        }
    }

    // The hour the clocks skip in Madrid is a date-time as written all the same.
    void datesJudgedAsWrittenWhateverTheTimeZone()
    {
        const LocalTimeZone madrid("Europe/Madrid");
        if (!madrid.available())
            QSKIP("the system has no time zone data for Europe/Madrid");
        // Shows that the Madrid zone is in force: read as local time, this hour is invalid.
        // Without this check the loop below could pass in a zone where 02:30 is an ordinary hour.
        QVERIFY(!QDateTime::fromString(QStringLiteral("2005-03-27T02:30:00"), Qt::ISODate).isValid());
        for (const char* written : {"2005-03-27T02:30:00", "2005-03-27 02:30:00", "2005-10-30T02:30:00"})
            QVERIFY2(!ValueRules::Check(QStringLiteral("INTRANET"), {QStringLiteral("fecha")},
                                        {QString::fromLatin1(written)}),
                     written);
    }
};

QTEST_MAIN(TestValueRules)
#include "test_value_rules.moc"
