// One stored set of letter errors as every screen that lists letters shows it: the lesson
// valuation, the targeted practice, the errors-per-letter grid and its chart.
#include "StatisticsFixture.h"

#include "analysis/ChartWidget.h"
#include "analysis/ModalPresenter.h"
#include "analysis/TargetedPractice.h"
#include "analysis/Valoracion.h"
#include "analysis/optimizares.h"
#include "core/LetterDisplay.h"
#include "statistics/ErrLetras.h"
#include "statistics/GrafErrLetras.h"

#include <QTreeWidget>

namespace {

// Letter -> errors of a list of shown rows, in their order.
using Shown = QList<QPair<QString, int>>;

// Reads row by row, not column by column, from row 1 because row 0 holds the headings. The errors
// cell lies directly right of its letter: with firstColumn 0, columnStep 3 and columns 3, letters
// come from columns 0, 3 and 6 and their errors from 1, 4 and 7.
Shown gridLetters(QTableWidget* grid, int firstColumn, int columnStep, int columns, int rows)
{
    Shown shown;
    for (int r = 1; r <= rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const QTableWidgetItem* letter = grid->item(r, firstColumn + c * columnStep);
            const QTableWidgetItem* errors = grid->item(r, firstColumn + c * columnStep + 1);
            // A row need not be full: a pair without an item or with an empty letter adds nothing
            // to the list.
            if (letter && !letter->text().isEmpty())
                shown << qMakePair(letter->text(), errors->text().toInt());
        }
    return shown;
}

} // namespace

// Every screen is reduced to the same Shown list, so a single check, checkLetters, holds them all
// to the same sums and the same neighbours.
class TestLetterDisplay : public QObject
{
    Q_OBJECT

    // a 3, A 1, á 4, CR 2 and the right half of the space bar 1, in lesson 1 of course 1.
    static void storeFixture(StatisticsFixture& f)
    {
        // Rows left from the fixture would add to the sums, so the table starts empty.
        f.exec(QStringLiteral("DELETE FROM EJER_LETRAS"));
        // "a" and "A" add up to 4 and so tie with "á", which leaves their order to the language
        // and not to the errors.
        const QList<QPair<QString, int>> rows{{"a", 3}, {"A", 1}, {"á", 4}, {"\r", 2}, {"_DRET", 1}};
        for (const auto& [letter, errors] : rows)
            f.exec(QStringLiteral("INSERT INTO EJER_LETRAS (Alumno, Curso, Leccion, Ejercicio, LETRA, Errores) "
                                  "VALUES (1, 1, 1, 1, ?, ?)"),
                   {letter, errors});
    }

    // "a" 4, "á" 4 right after it, "↵" 2; nothing else but the space bar.
    static void checkLetters(const Shown& shown)
    {
        QVERIFY2(shown.contains(qMakePair(QStringLiteral("a"), 4)), qPrintable(QVariant::fromValue(shown).toString()));
        QVERIFY(shown.contains(qMakePair(QStringLiteral("á"), 4)));
        QVERIFY(shown.contains(qMakePair(QStringLiteral("↵"), 2)));
        // Three different pairs found in a list of three leave no room for a separate "A" or for
        // the space bar.
        QCOMPARE(shown.size(), 3);
        qsizetype a = -1;
        for (qsizetype i = 0; i < shown.size(); ++i)
            if (shown[i].first == QLatin1String("a"))
                a = i;
        // If "a" were the last entry, value() would give an empty pair, and the check would fail
        // instead of reading past the end.
        QCOMPARE(shown.value(a + 1).first, QStringLiteral("á"));
    }

private slots:
    void init() { QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain)); }
    // The default locale belongs to the whole process; cleanup also runs after a failed test, so
    // the next one does not inherit it.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void valuation()
    {
        StatisticsFixture f;
        storeFixture(f);
        f.exercise(1, 1, 1);
        f.result(1, 1, 1, 1, QStringLiteral("00:01:00"), 100, 10);
        RecordingModalPresenter screens;
        Shown shown;
        // The rows are copied while the presenter has the dialog in hand, during Activar, so the
        // hook must be in place before that call.
        screens.onShow = [&](QDialog& dialog) {
            auto& v = static_cast<Valoracion&>(dialog);
            // The reader skips row 0, hence rowCount() - 1: a grid of 5 rows is read from row 1 to
            // row 4.
            shown = gridLetters(v.grLetras, 0, 3, 1, v.grLetras->rowCount() - 1);
        };
        Valoracion v;
        v.setCurso(1);
        v.setLeccion(1);
        v.setAlumno(1);
        v.Activar();
        QCOMPARE(shown.size(), 4);   // the space bar's row last
        QCOMPARE(shown.last().second, 1);
        shown.removeLast();
        checkLetters(shown);
    }

    void targetedPractice()
    {
        StatisticsFixture f;
        storeFixture(f);
        optimizares screen;
        screen.Preparar();
        Shown shown;
        for (int i = 0; i < screen.lstLletres->topLevelItemCount(); ++i)
            shown << qMakePair(screen.lstLletres->topLevelItem(i)->text(0),
                               screen.lstLletres->topLevelItem(i)->text(1).toInt());
        checkLetters(shown);
        // Equal totals in the language's order: "a" before "á".
        QCOMPARE(shown.first().first, QStringLiteral("a"));
        // The exercises are looked up by the stored character.
        QCOMPARE(readWeakCharacters(*oCliente, 1).first().letra, QStringLiteral("A"));
    }

    void errorsPerLetterGridAndChart()
    {
        StatisticsFixture f;
        storeFixture(f);
        ErrLetras grid;
        grid.Alumno = 1;
        grid.Iniciar();
        // The grid sets three pairs side by side, so "á" follows "a" across a row. Only the first
        // three pairs count here; the space bar may come after them.
        checkLetters(gridLetters(grid.grLetras, 0, 3, 3, grid.filledRows()).mid(0, 3));

        GrafErrLetras chart;
        chart.Alumno = 1;
        chart.Iniciar();
        const QStringList labels = chart.GrafLetras->labels();
        const QList<double> values = chart.GrafLetras->series().first().values;
        Shown shown;
        // Labels and values go together by index. Bars without a label and the space bar's "Esp"
        // are left out, since checkLetters accepts exactly three entries.
        for (qsizetype i = 0; i < labels.size(); ++i)
            if (!labels[i].isEmpty() && labels[i] != QLatin1String("Esp"))
                shown << qMakePair(labels[i], int(values[i]));
        checkLetters(shown);
    }

    // The language's collation: "ñ" after "n", before "o", in every language.
    void ordersByTheLanguage()
    {
        for (int idioma : {0, 1, 2}) {
            QCollator collator(languageLocale(idioma));
            // Ordering by character code would put "á" and "ñ" after "z"; only a collator gives
            // the order expected below.
            QStringList letters{"o", "ñ", "z", "n", "á", "b", "a"};
            std::sort(letters.begin(), letters.end(),
                      [&](const QString& x, const QString& y) { return collator.compare(x, y) < 0; });
            QCOMPARE(letters, (QStringList{"a", "á", "b", "n", "ñ", "o", "z"}));
        }
        QCOMPARE(shownLetter(QStringLiteral("\r\n")), QStringLiteral("↵"));
        QCOMPARE(shownLetter(QStringLiteral("\n")), QStringLiteral("↵"));
        QCOMPARE(shownLetter(QStringLiteral("Ñ")), QStringLiteral("ñ"));
        // The name of a half of the space bar keeps its capitals, unlike the single letter "Ñ"
        // above.
        QCOMPARE(shownLetter(QStringLiteral("_ESQ")), QStringLiteral("_ESQ"));
    }
};

QTEST_MAIN(TestLetterDisplay)
#include "test_letter_display.moc"
