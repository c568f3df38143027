// The shipped databases as the build leaves them: the four built-in courses in every language,
// texts a student can type on the language's keyboard, the learning course's key order, the
// dictation recordings, the letter index and the tables of the data-entry tests.

#include "db/Cliente.h"
#include "core/LetterIndex.h"
#include "keyboard/Cp1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <QtTest>

namespace {

// Set by the build: the first folder holds the finished databases and AUDIO, the second the source
// texts they were filled from. Tests that use both compare the product with its source.
const QString dataDir = QStringLiteral(PULSORIA_DATA_DIR);
const QString contentDir = QStringLiteral(PULSORIA_SOURCE_DIR "/data/content");

// An unreadable file gives an empty list, not an error, so callers must check that they found
// something. Text mode turns "\r\n" into "\n", so no line keeps a carriage return from its line
// end.
QStringList fileLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
}

// The first line that starts with "key: " wins, and its rest is returned untrimmed, since a blank
// could be part of the value. A missing key and a missing file both give an empty string.
QString languageValue(const QString& language, const QString& key)
{
    const QString prefix = key + QStringLiteral(": ");
    for (const QString& line : fileLines(contentDir + QLatin1Char('/') + language + "/language.txt")) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    }
    return {};
}

// Keys each lesson of the learning course introduces, as its content file lists them.
QMap<int, QString> introducedKeys(const QString& language)
{
    QMap<int, QString> keys;
    // Zero means that no lesson heading has been read yet; "keys:" lines before the first one are
    // skipped. After "LESSON 3", the line "keys: a s d" stores "asd" under 3.
    int lesson = 0;
    for (const QString& line : fileLines(contentDir + QLatin1Char('/') + language + "/course1.txt")) {
        if (line.startsWith(QLatin1String("LESSON ")))
            lesson = line.mid(7).toInt();
        else if (line.startsWith(QLatin1String("keys:")) && lesson > 0)
            keys[lesson] = line.mid(5).remove(QLatin1Char(' '));
    }
    return keys;
}

// One row of EJERCICIOS; course, lesson and number together tell which exercise it is, and failure
// messages print them.
struct Exercise
{
    int course, lesson, number;
    QString text, mp3;
};

} // namespace

// Each test opens the database of its data row and only reads from it. All of them share one
// connection object, so a test must not rely on what an earlier one left open.
class TestContent : public QObject
{
    Q_OBJECT

private:
    Cliente cliente_;

    void open(const QString& database)
    {
        cliente_.Iniciar(0);
        cliente_.ObrirBD(dataDir + QLatin1Char('/') + database);
    }

    // The condition goes between FROM and ORDER BY, so it must bring its own WHERE; its "?" marks
    // take the values in order. Without a condition the whole table is returned.
    QList<Exercise> exercises(const QString& where = QString(), const QVariantList& values = {})
    {
        QList<Exercise> list;
        Recordset rs = cliente_.ObrirRecordset(
            QStringLiteral("SELECT Curso, Leccion, Ejercicio, Texto, mp3 FROM EJERCICIOS ") + where +
                QStringLiteral(" ORDER BY Curso, Leccion, Ejercicio"),
            values);
        for (; !rs.Eof(); rs.MoveNext())
            list << Exercise{rs.Fields(QStringLiteral("Curso")).toInt(),
                             rs.Fields(QStringLiteral("Leccion")).toInt(),
                             rs.Fields(QStringLiteral("Ejercicio")).toInt(),
                             rs.Fields(QStringLiteral("Texto")).toString(),
                             rs.Fields(QStringLiteral("mp3")).toString()};
        return list;
    }

    // Reads the first field without looking at Eof(), so the query must always give a row. SELECT
    // COUNT(*) does, even when nothing matches.
    int count(const QString& sql, const QVariantList& values = {})
    {
        Recordset rs = cliente_.ObrirRecordset(sql, values);
        return rs.Fields(0).toInt();
    }

    // One run per shipped database. "language" is the folder under data/content and "database" the
    // file in the data folder; tests that need no source text fetch only the second.
    static void addLanguageRows()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("database");
        QTest::newRow("Spanish") << "es" << "Pulsoria.MDB";
        QTest::newRow("Catalan") << "ca" << "CATALA.MDB";
        QTest::newRow("English") << "en" << "ENGLISH.MDB";
    }

private slots:
    // Qt Test calls this after every data row, also when a failed check has left the test early,
    // so the next row starts with the database closed.
    void cleanup() { cliente_.TancarBD(); }

    void shippedWithPlannerStatistics_data() { addLanguageRows(); }
    void shippedWithPlannerStatistics()
    {
        // The build gathers the statistics, so the first start already plans its queries well.
        QFETCH(QString, database);
        open(database);
        // ANALYZE writes sqlite_stat1, and the table does not exist before that. The comparison
        // ignores case because the table name is stored as the schema spells it.
        Recordset rs = cliente_.ObrirRecordset(
            QStringLiteral("SELECT stat FROM sqlite_stat1 WHERE tbl=? COLLATE NOCASE"), {QStringLiteral("EJERCICIOS")});
        QVERIFY(!rs.Eof());
        // The first number of "stat" is the row count: from "240 60 12" the section taken is
        // "240". Zero would mean that the statistics were gathered before the exercises were
        // filled in.
        QVERIFY(rs.Fields(0).toString().section(QLatin1Char(' '), 0, 0).toInt() > 0);
        // Reading leaves nothing beside the shipped file.
        QVERIFY(!QFileInfo::exists(dataDir + QLatin1Char('/') + database + QStringLiteral("-journal")));
    }

    void everyCourseHasLessonsAndExercises_data() { addLanguageRows(); }
    void everyCourseHasLessonsAndExercises()
    {
        QFETCH(QString, database);
        open(database);
        // The built-in courses are numbered 1 to 4 and each has its own number as its type. Later
        // tests rely on this when they pick course 1 for learning and course 4 for dictation.
        for (int course = 1; course <= 4; ++course) {
            Recordset rs = cliente_.ObrirRecordset(
                QStringLiteral("SELECT tipo, Nombre FROM CURSOS WHERE Curso=?"), {course});
            QCOMPARE(rs.RecordCount(), 1);
            QCOMPARE(rs.Fields(QStringLiteral("tipo")).toInt(), course);
            QVERIFY(!rs.Fields(QStringLiteral("Nombre")).toString().trimmed().isEmpty());

            Recordset lessons = cliente_.ObrirRecordset(
                QStringLiteral("SELECT codigo FROM LECCIONES WHERE Curso=?"), {course});
            QVERIFY2(lessons.RecordCount() > 0, qPrintable(QStringLiteral("course %1").arg(course)));
            for (; !lessons.Eof(); lessons.MoveNext()) {
                const int lesson = lessons.Fields(QStringLiteral("codigo")).toInt();
                QVERIFY(lesson >= 1 && lesson <= 99);
                const int n = count(QStringLiteral("SELECT COUNT(*) FROM EJERCICIOS WHERE Curso=? AND Leccion=?"),
                                    {course, lesson});
                // Twelve is also the limit at which the filling tool stops. The message names
                // course and lesson, because the loop goes through all of them within one data
                // row.
                QVERIFY2(n >= 1 && n <= 12, qPrintable(QStringLiteral("course %1 lesson %2: %3 exercises")
                                                           .arg(course).arg(lesson).arg(n)));
            }
        }
        // The loop above counts exercises but never looks at their numbers, so the range is
        // checked here for the whole table at once.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM EJERCICIOS WHERE Ejercicio<1 OR Ejercicio>99")), 0);
        // The loop goes from lessons to exercises and cannot see an exercise whose lesson is
        // missing. This query looks the other way round.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM EJERCICIOS e WHERE NOT EXISTS (SELECT 1 FROM "
                                      "LECCIONES l WHERE l.Curso=e.Curso AND l.codigo=e.Leccion)")),
                 0);
        // NULL needs its own tests: in SQL "PPM<=0" is not true for a NULL, so such a row would
        // slip through.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM EJERCICIOS WHERE tiempo IS NULL OR PPM IS NULL "
                                      "OR Velocidad IS NULL OR PPM<=0")),
                 0);
    }

    void everyTextIsTypeableOnTheLayout_data() { addLanguageRows(); }
    void everyTextIsTypeableOnTheLayout()
    {
        QFETCH(QString, language);
        QFETCH(QString, database);
        // The permitted characters come from the source folder, not from the database, so the
        // texts are measured against an independent list.
        const QString typeable = languageValue(language, QStringLiteral("typeable"));
        QVERIFY(!typeable.isEmpty());
        open(database);
        for (const Exercise& e : exercises()) {
            const QString where = QStringLiteral("%1-%2-%3").arg(e.course).arg(e.lesson).arg(e.number);
            QVERIFY2(!e.text.trimmed().isEmpty(), qPrintable(where));
            QString lines = e.text;
            // A line end counts as a blank here. A lone "\n" stays in the text and fails, because
            // the typeable list is a single line and cannot contain one.
            lines.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
            // as_const keeps the loop from detaching the string, which a range-for over a
            // non-const QString would do.
            for (const QChar c : std::as_const(lines))
                QVERIFY2(c == QLatin1Char(' ') || typeable.contains(c),
                         qPrintable(where + QStringLiteral(": ") + c));
        }
    }

    void learningCourseUsesOnlyIntroducedKeys_data() { addLanguageRows(); }
    void learningCourseUsesOnlyIntroducedKeys()
    {
        QFETCH(QString, language);
        QFETCH(QString, database);
        const QMap<int, QString> keys = introducedKeys(language);
        QVERIFY(!keys.isEmpty());
        open(database);
        const QList<Exercise> learning = exercises(QStringLiteral("WHERE Curso=?"), {1});
        // Without this check a course with no exercises would pass, since the loop below would
        // have nothing to test.
        QVERIFY(!learning.isEmpty());
        for (const Exercise& e : learning) {
            // Blank and line ends are known from the start. The keys then add up: an exercise of
            // lesson 3 may use those of lessons 1, 2 and 3. QMap is sorted by lesson, so the loop
            // can stop at the first later one. Case matters: a capital must be listed itself.
            QString known = QStringLiteral(" \r\n");
            for (auto it = keys.cbegin(); it != keys.cend() && it.key() <= e.lesson; ++it)
                known += it.value();
            for (const QChar c : e.text)
                QVERIFY2(known.contains(c), qPrintable(QStringLiteral("lesson %1 exercise %2 uses %3")
                                                           .arg(e.lesson).arg(e.number).arg(c)));
        }
    }

    void everyDictationHasItsAudio_data() { addLanguageRows(); }
    void everyDictationHasItsAudio()
    {
        QFETCH(QString, database);
        open(database);
        const QList<Exercise> dictations = exercises(QStringLiteral("WHERE Curso=?"), {4});
        QVERIFY(!dictations.isEmpty());
        // Recording names seen so far: two dictations may not share one, as the student would hear
        // the wrong text for at least one of them.
        QSet<QString> names;
        for (const Exercise& e : dictations) {
            QVERIFY2(!e.mp3.trimmed().isEmpty(), qPrintable(QString::number(e.lesson)));
            QVERIFY2(!names.contains(e.mp3), qPrintable(e.mp3));
            names.insert(e.mp3);
            const QFileInfo audio(dataDir + QStringLiteral("/AUDIO/") + e.mp3.trimmed());
            // The size is checked too, so an empty file does not pass as a recording.
            QVERIFY2(audio.isFile() && audio.size() > 0, qPrintable(audio.filePath()));
        }
    }

    void letterIndexMatchesRecount_data() { addLanguageRows(); }
    void letterIndexMatchesRecount()
    {
        QFETCH(QString, database);
        open(database);
        // Exercise key, then character, then how often it occurs. "Asa" gives a=2 and s=1, because
        // capitals are counted with their small letters; digits and punctuation count as well.
        QMap<int, QMap<QString, int>> expected;
        for (const Exercise& e : exercises()) {
            // The reference creates the entry even if nothing is counted afterwards, so an
            // exercise that has no index rows at all makes the sizes below differ.
            QMap<QString, int>& counts = expected[letterIndexKey(e.course, e.lesson, e.number)];
            for (const QChar c : e.text) {
                const QChar lower = c.toLower();
                if (cp1252Code(lower) > 32) // the blank, line ends and control codes are not letters
                    ++counts[QString(lower)];
            }
        }
        QMap<int, QMap<QString, int>> stored;
        Recordset rs = cliente_.ObrirRecordset(QStringLiteral("SELECT curlecejer, LETRA, cantidad FROM indletras"));
        for (; !rs.Eof(); rs.MoveNext())
            stored[rs.Fields(QStringLiteral("curlecejer")).toInt()][rs.Fields(QStringLiteral("LETRA")).toString()] =
                rs.Fields(QStringLiteral("cantidad")).toInt();
        // The loop below only visits exercises that exist. Comparing the sizes first also catches
        // index rows left for an exercise that is not there.
        QCOMPARE(stored.size(), expected.size());
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QVERIFY2(stored.value(it.key()) == it.value(), qPrintable(QString::number(it.key())));
    }

    void dataEntryTablesAreComplete_data() { addLanguageRows(); }
    void dataEntryTablesAreComplete()
    {
        QFETCH(QString, database);
        open(database);
        // Check letters of the Spanish NIF, in their fixed order: the eight-digit number modulo 23
        // picks one. For 12345678 the remainder is 14, and position 14, counted from 0, is "Z".
        // Changing the order breaks every comparison below.
        const QString letters = QStringLiteral("TRWAGMYFPDXBNJZSQVHLCKE");
        Recordset people = cliente_.ObrirRecordset(QStringLiteral("SELECT * FROM BASEDATOS ORDER BY codigo"));
        // The minimum also rules out an empty table, for which the loop would check nothing.
        QVERIFY(people.RecordCount() >= 200);
        // The test draws codes from 1 to the highest, so they run without gaps.
        for (int code = 1; !people.Eof(); ++code, people.MoveNext()) {
            QCOMPARE(people.Fields(QStringLiteral("codigo")).toInt(), code);
            for (const char* field : {"Nombre", "Direccion", "C_POSTAL", "Poblacion", "Telefono"})
                QVERIFY(!people.Fields(QLatin1String(field)).toString().trimmed().isEmpty());
            const QString nif = people.Fields(QStringLiteral("NIF")).toString();
            // This must come before at(8): QCOMPARE leaves the test on a wrong length, so the
            // index is never out of range.
            QCOMPARE(nif.size(), 9);
            QCOMPARE(nif.at(8), letters.at(nif.left(8).toInt() % 23));
        }
        Recordset articles = cliente_.ObrirRecordset(QStringLiteral("SELECT * FROM ARTICULOS ORDER BY CODIGO"));
        QVERIFY(articles.RecordCount() >= 200);
        // Article codes must run from 1 without gaps too; a missing or repeated code shows up at
        // the first row where the counter and the column differ.
        for (int code = 1; !articles.Eof(); ++code, articles.MoveNext()) {
            QCOMPARE(articles.Fields(QStringLiteral("CODIGO")).toInt(), code);
            QVERIFY(!articles.Fields(QStringLiteral("Articulo")).toString().isEmpty());
            QVERIFY(!articles.Fields(QStringLiteral("Definicion")).toString().isEmpty());
            QVERIFY(articles.Fields(QStringLiteral("Precio")).toInt() > 0);
        }
        // The program's own settings table ships with exactly one row, and its ftp column is
        // empty.
        Recordset program = cliente_.ObrirRecordset(QStringLiteral("SELECT * FROM PULSORIA"));
        QCOMPARE(program.RecordCount(), 1);
        QVERIFY(program.Fields(QStringLiteral("ftp")).toString().isEmpty());
    }

    void keyDrillsAreConvertedForOtherKeyboards_data()
    {
        QTest::addColumn<QString>("database");
        QTest::addColumn<bool>("converted");
        // Spanish and Catalan drills are written for the Spanish keyboard; on the United States
        // keyboard (2) the home-row drill's "ñ" is typed on ";". English texts are written for
        // that keyboard and never converted.
        QTest::newRow("Spanish") << "Pulsoria.MDB" << true;
        QTest::newRow("Catalan") << "CATALA.MDB" << true;
        QTest::newRow("English") << "ENGLISH.MDB" << false;
    }
    void keyDrillsAreConvertedForOtherKeyboards()
    {
        QFETCH(QString, database);
        QFETCH(bool, converted);
        open(database);
        // Each conversion must belong to an exercise that exists, matched on all three numbers.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CONVEJER c WHERE NOT EXISTS (SELECT 1 FROM "
                                      "EJERCICIOS e WHERE e.Curso=c.CURSO AND e.Leccion=c.LECCION AND "
                                      "e.Ejercicio=c.EJERCICIO)")),
                 0);
        // Only the learning course has key drills to convert; texts of the other courses must stay
        // as they are.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CONVEJER WHERE CURSO<>1")), 0);
        // The exact count matters in both directions: a doubled row fails for Spanish and Catalan,
        // and a single one fails for English.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CONVEJER WHERE TECLADO=2 AND CURSO=1 AND "
                                      "LECCION=1 AND EJERCICIO=1")),
                 converted ? 1 : 0);
    }
};

// Needs no display, as it creates only a QCoreApplication. The .moc include must follow because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestContent)
#include "test_content.moc"
