/*
 * Checks how an exercise text is rewritten for the keyboard it is typed on, against a fixture
 * database in a temporary folder. The connection is opened once and shared by the rows. The
 * conversion entries have to be added before the first row runs, because the expected texts depend
 * on which exercise is listed for which keyboard. Each row sets up a keyboard table of its own and
 * checks both the converted text and its length.
 */
#include "db/Cliente.h"
#include "core/TextConversion.h"
#include "support/FixtureDatabase.h"
#include "keyboard/KeyboardLayoutTable.h"

#include <QTemporaryDir>
#include <QtTest>

class TestTextConversion : public QObject
{
    Q_OBJECT

    QTemporaryDir dir_;
    // Declared after dir_, so it is destroyed first, before the folder with its database file is
    // removed.
    Cliente cliente_;

private slots:
    void initTestCase()
    {
        cliente_.Iniciar(0);
        cliente_.ObrirBD(FixtureDatabase::createFixtureDatabase(dir_.filePath("Pulsoria.MDB")));
        // Letters converted for the standard keyboard (2) and the French AZERTY (28) in course 1,
        // lesson 1, exercise 1 only.
        for (int keyboard : {2, 28})
            cliente_.Execute(QStringLiteral("INSERT INTO CONVEJER (TECLADO, CURSO, LECCION, "
                                            "EJERCICIO) VALUES (?, 1, 1, 1)"),
                             {keyboard});
    }
    void cleanupTestCase() { cliente_.TancarBD(); }

    void convertsForTheKeyboard_data()
    {
        QTest::addColumn<int>("keyboard");
        QTest::addColumn<int>("course");
        QTest::addColumn<int>("lesson");
        QTest::addColumn<int>("exercise");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("converted");
        QTest::newRow("Spanish keyboard: unchanged")
            << 0 << 1 << 1 << 1 << "Camión ñ qaz" << "Camión ñ qaz";
        QTest::newRow("keyboard 2, exercise listed: accents and letters")
            << 2 << 1 << 1 << 1 << "Camión ñ" << "Camion ;";
        // Exercise 2 has no CONVEJER entry: ó still loses its accent, but ñ is not turned into the
        // ; of the row above.
        QTest::newRow("keyboard 2, exercise not listed: accents only")
            << 2 << 1 << 1 << 2 << "Camión ñ" << "Camion ñ";
        QTest::newRow("keyboard 2, lesson 0: accents only, no lookup")
            << 2 << 1 << 0 << 1 << "Él ñ" << "El ñ";
        // q and a change places and z becomes w, while u and i stay.
        QTest::newRow("AZERTY listed: letters exchanged")
            << 28 << 1 << 1 << 1 << "quiza" << "auiwq";
        QTest::newRow("AZERTY not listed: unchanged")
            << 28 << 1 << 2 << 1 << "quiza" << "quiza";
        QTest::newRow("empty text") << 2 << 1 << 1 << 1 << "" << "";
    }
    void convertsForTheKeyboard()
    {
        QFETCH(int, keyboard);
        QFETCH(int, course);
        QFETCH(int, lesson);
        QFETCH(int, exercise);
        QFETCH(QString, text);
        QFETCH(QString, converted);
        KeyboardLayoutTable teclat;
        teclat.setTeclat(keyboard);
        const QString result = Convertir_Texte(cliente_, teclat, text, course, lesson, exercise);
        QCOMPARE(result, converted);
        // One character has to become exactly one, so a position in the converted text is the same
        // position in the given one.
        QCOMPARE(result.size(), text.size());
    }
};

QTEST_GUILESS_MAIN(TestTextConversion)
#include "test_text_conversion.moc"
