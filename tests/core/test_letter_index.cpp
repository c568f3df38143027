/*
 * Checks the letter index, the indletras table that holds how often each character occurs in an
 * exercise. Indexar_Lletres writes the counts of a text under a key made of course, lesson and
 * exercise; Exercicis_Lletra goes the other way, from a letter to the exercises containing it.
 * Most tests share the Cliente that init opens and cleanup closes around each test, and one
 * indexes through a plain QSqlDatabase instead.
 */
#include "db/Cliente.h"
#include "core/LetterIndex.h"
#include "support/FixtureDatabase.h"

#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QtTest>

using Counts = QMap<QString, int>;

class TestLetterIndex : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    Cliente cliente_;

    // Collects the rows of one exercise in a map, so comparisons do not depend on the order in
    // which the database returns them.
    Counts rowsOf(int key)
    {
        Counts counts;
        Recordset rs = cliente_.ObrirRecordset(
            QStringLiteral("SELECT LETRA, cantidad FROM indletras WHERE curlecejer=?"), {key});
        for (; !rs.Eof(); rs.MoveNext())
            counts.insert(rs.Fields(0).toString(), rs.Fields(1).toInt());
        return counts;
    }

private slots:
    void init()
    {
        cliente_.Iniciar(0);
        cliente_.ObrirBD(FixtureDatabase::createFixtureDatabase(dir_.filePath("Pulsoria.MDB")));
    }
    void cleanup() { cliente_.TancarBD(); }

    void keysJoinCourseLessonExercise()
    {
        // Lesson and exercise take two decimal digits each: 12 * 10000 + 3 * 100 + 7 = 120307.
        QCOMPARE(letterIndexKey(1, 1, 1), 10101);
        QCOMPARE(letterIndexKey(2, 3, 4), 20304);
        QCOMPARE(letterIndexKey(12, 3, 7), 120307);
    }

    void countsLowerCasedCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Counts>("rows");
        QTest::newRow("capital and small a, blank not indexed")
            << "Aa a" << Counts{{"a", 3}};
        QTest::newRow("line ends and code 7 never counted")
            << QStringLiteral("ab\r\nb") + QChar(7) << Counts{{"a", 1}, {"b", 2}};
        QTest::newRow("tab skipped") << QStringLiteral("a\tA") << Counts{{"a", 2}};
        QTest::newRow("accented letters lower-cased") << QStringLiteral("ÑñÀ") << Counts{{"ñ", 2}, {"à", 1}};
        QTest::newRow("apostrophe is a letter like any other")
            << "l'aigua d'en" << Counts{{"l", 1}, {"'", 2}, {"a", 2}, {"i", 1}, {"g", 1},
                                        {"u", 1}, {"d", 1}, {"e", 1}, {"n", 1}};
        QTest::newRow("outside Windows-1252 not indexed") << QStringLiteral("a\u0416") << Counts{{"a", 1}};
    }
    void countsLowerCasedCharacters()
    {
        QFETCH(QString, text);
        QFETCH(Counts, rows);
        Indexar_Lletres(cliente_, 1, 1, 1, text);
        QCOMPARE(rowsOf(10101), rows);
    }

    void reindexingOverwritesAndKeepsLettersThatLeft()
    {
        Indexar_Lletres(cliente_, 2, 3, 4, QStringLiteral("abb"));
        // The second text has no "a", so the row from the first stays at 1, while "b" is replaced
        // by 3 rather than added up to 5.
        Indexar_Lletres(cliente_, 2, 3, 4, QStringLiteral("bbbc"));
        QCOMPARE(rowsOf(20304), (Counts{{"a", 1}, {"b", 3}, {"c", 1}}));
    }

    void listsExercisesOfALetterMostFirst()
    {
        Indexar_Lletres(cliente_, 1, 1, 1, QStringLiteral("l'a"));
        Indexar_Lletres(cliente_, 1, 1, 2, QStringLiteral("d'l'a'"));
        Indexar_Lletres(cliente_, 1, 2, 1, QStringLiteral("xyz"));
        NumberTable list;
        // The result is the number of exercises found. Rows and columns count from 1, with the key
        // in column 1 and the count in column 2: "d'l'a'" has three apostrophes and comes before
        // "l'a" with one.
        QCOMPARE(Exercicis_Lletra(cliente_, QStringLiteral("'"), list), 2);
        QCOMPARE(list.lastRow(), 2);
        QCOMPARE(list(1, 1), 10102);
        QCOMPARE(list(1, 2), 3);
        QCOMPARE(list(2, 1), 10101);
        QCOMPARE(list(2, 2), 1);
        // The index holds lower-case letters; a capital finds them too.
        QCOMPARE(Exercicis_Lletra(cliente_, QStringLiteral("L"), list), 2);
    }

    void buildToolIndexesOverAPlainConnection()
    {
        // The inner block destroys the QSqlDatabase handle before removeDatabase is called; Qt
        // requires that no handle to a connection is left when it is removed.
        const QString path = FixtureDatabase::createSchemaDatabase(dir_.filePath("build.MDB"));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "build-tool");
            db.setDatabaseName(path);
            QVERIFY(db.open());
            Indexar_Lletres(db, 12, 3, 7, QStringLiteral("Tot d'una"));
            // "t" is 2 after either text, so it is the rows for "o" and the apostrophe that show
            // the first call's counts were kept.
            Indexar_Lletres(db, 12, 3, 7, QStringLiteral("TT"));
            db.close();
        }
        QSqlDatabase::removeDatabase("build-tool");
        const auto count = [&](const QString& letter) {
            const QVariantList row = FixtureDatabase::queryRow(
                path, "SELECT cantidad FROM indletras WHERE curlecejer=? AND LETRA=?",
                {120307, letter});
            // -1 stands for no row at all, which a stored count of 0 could not be confused with.
            return row.isEmpty() ? -1 : row.at(0).toInt();
        };
        QCOMPARE(count("t"), 2);
        QCOMPARE(count("'"), 1);
        QCOMPARE(count("o"), 1);
        QCOMPARE(count(" "), -1);
    }

    void letterNowhereLeavesListAsItWas()
    {
        // The preset 99 makes any clearing or resizing of the list visible when nothing is found.
        NumberTable list(1);
        list(1, 1) = 99;
        QCOMPARE(Exercicis_Lletra(cliente_, QStringLiteral("q"), list), 0);
        QCOMPARE(list.lastRow(), 1);
        QCOMPARE(list(1, 1), 99);
    }
};

QTEST_GUILESS_MAIN(TestLetterIndex)
#include "test_letter_index.moc"
