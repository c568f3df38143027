/*
 * Stores errors per keyboard row and checks that the bar chart shows their sums for the chosen
 * lesson. Two kinds of data take part: the sums come from the row columns of EJER_ALUM, while a
 * row in EJER_LETRAS is what lets the screen open at all, so most tests call letterError before
 * Iniciar or an opening through FollowUpScreens. The other tests check the translated labels, the
 * requests passed between chart and grid, and printing. The openers and the printer factory are
 * shared state and are reset.
 */
#include "StatisticsFixture.h"

#include "analysis/ChartWidget.h"
#include "analysis/Grafica.h"
#include "analysis/ModalPresenter.h"
#include "statistics/GrafErrFilas.h"

#include <QComboBox>
#include <QGroupBox>
#include <QListWidget>
#include <QPrinter>
#include <QRegularExpression>
#include <QPushButton>

namespace {

// The order is that of the chart's points and also of the four numbers given to rowResult.
const QStringList RowLabels{"Fila Superior", "Fila Dominante", "Fila Normal", "Fila Inferior"};

// Adds a result through the fixture and then writes the four row counts into it, as the fixture's
// call takes no such counts. The list must have four entries, since they are read by index without
// a check.
void rowResult(StatisticsFixture& f, int alumno, int curso, int leccion, int ejercicio, const QList<int>& rows)
{
    f.result(alumno, curso, leccion, ejercicio, QStringLiteral("00:01:00"), 100, 0);
    f.exec(QStringLiteral("UPDATE EJER_ALUM SET Superior=?, Dominante=?, Normal=?, Inferior=? WHERE Alumno=? AND "
                          "Curso=? AND Leccion=? AND Ejercicio=?"),
           {rows[0], rows[1], rows[2], rows[3], alumno, curso, leccion, ejercicio});
}

// The current user's data test reads his letter errors.
void letterError(StatisticsFixture& f, int alumno)
{
    // The row lies in course 5, apart from the lessons whose sums are checked. One error anywhere
    // is enough for the data test, and it does not enter the row sums.
    f.exec(QStringLiteral("INSERT INTO EJER_LETRAS (Alumno, Curso, Leccion, Ejercicio, LETRA, Errores) "
                          "VALUES (?, 5, 1, 1, 'a', 1)"),
           {alumno});
}

} // namespace

class TestGrafErrFilas : public QObject
{
    Q_OBJECT

private slots:
    // Removes the recording openers of the test before, whose lambdas refer to lists that no
    // longer exist.
    void init() { FollowUpScreens::restoreDefaults(); }

    void sums_data()
    {
        QTest::addColumn<int>("leccion");
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<QString>("title");
        // Lesson 2 has two exercises with 3 and 4 errors in the upper row, so its first bar is 7
        // and the others are 0.
        QTest::newRow("number row 3 and 4") << 2 << QList<double>{7, 0, 0, 0}
                                            << "ERRORES POR FILAS DE LA LECCIÓN 'FILA SUPERIOR'";
        // Every stored result counts, also one whose exercise is gone.
        QTest::newRow("all rows, a missing exercise") << 1 << QList<double>{40000, 2, 3, 4}
                                                      << "ERRORES POR FILAS DE LA LECCIÓN 'FILA DOMINANTE'";
    }

    void sums()
    {
        StatisticsFixture f;
        letterError(f, 1);
        rowResult(f, 1, 1, 2, 1, {3, 0, 0, 0});
        rowResult(f, 1, 1, 2, 2, {4, 0, 0, 0});
        rowResult(f, 1, 1, 1, 1, {20000, 1, 1, 1});
        rowResult(f, 1, 1, 1, 9, {20000, 1, 2, 3});
        // Another student's result in the same lesson. If it were counted, the bars of lesson 1
        // would be 40005, 7, 8 and 9.
        rowResult(f, 2, 1, 1, 2, {5, 5, 5, 5});
        GrafErrFilas screen;
        // Student, course and lesson are set before Iniciar, which chooses the lesson to show from
        // them.
        screen.Alumno = 1;
        screen.Curso = 1;
        QFETCH(int, leccion);
        screen.Leccion = leccion;
        QVERIFY(screen.Iniciar());
        QTEST(screen.GrafFilas->values(), "values");
        QCOMPARE(screen.GrafFilas->labels(), RowLabels);
        QTEST(screen.GrafFilas->title(), "title");
        QCOMPARE(screen.GrafFilas->seriesName(), QStringLiteral("Errores"));
        QCOMPARE(screen.GrafFilas->kind(), ChartWidget::Kind::Bar);
        QCOMPARE(screen.lbAlumno->text(), QStringLiteral("1 - Ana Puig"));
        // A lesson without results: four zeros.
        screen.cmbCursos->setCurrentIndex(2);
        // The list position is not the course number: index 2 holds course 5. The letter error
        // stored there does not show up in the bars.
        QCOMPARE(screen.cursoMostrado(), 5);
        QCOMPARE(screen.GrafFilas->values(), (QList<double>{0, 0, 0, 0}));
        QCOMPARE(screen.GrafFilas->labels(), RowLabels);
    }

    void englishLabels()
    {
        StatisticsFixture f(2);
        letterError(f, 1);
        GrafErrFilas screen;
        screen.Alumno = 1;
        // No course or lesson is set here, and the chart starts with the lesson 'FILA DOMINANTE',
        // as the title below shows.
        QVERIFY(screen.Iniciar());
        const CGrafErrFilas* t = f.idioma.frmGrafErrFilas();
        QCOMPARE(screen.windowTitle(), t->Caption());
        QCOMPARE(screen.Frame1->title(), t->DatosCurso());
        QCOMPARE(screen.GrafFilas->labels(),
                 QStringList({t->Fila_Superior(), t->Fila_Dominante(), t->Fila_Normal(), t->Fila_Inferior()}));
        // The title is the translated text, a space and the lesson's name in quotes. The name is
        // stored data and is not translated, and the series name stays Spanish too.
        QCOMPARE(screen.GrafFilas->title(), t->Errores_Filas() + QStringLiteral(" 'FILA DOMINANTE'"));
        QCOMPARE(screen.Label8->text(), f.idioma.Curso());
        QCOMPARE(screen.GrafFilas->seriesName(), QStringLiteral("Errores"));
    }

    void noDataAndTwins()
    {
        StatisticsFixture f;
        RecordingModalPresenter screens;
        FollowUpRequest menu;
        menu.screen = QStringLiteral("GrafErrFilas");
        menu.values = {{QStringLiteral("Alumno"), 1}};
        // There is no letter error yet, so opening ends with a message and no dialog is presented.
        FollowUpScreens::open(menu);
        QCOMPARE(f.messages.shown.size(), 1);
        QCOMPARE(f.messages.shown[0].title, QStringLiteral("Gráfica de errores por filas"));
        QVERIFY(screens.shown.isEmpty());

        letterError(f, 1);
        QList<FollowUpRequest> grids;
        // The grid is replaced by a recorder, so the click on the data button can be checked
        // without opening it.
        FollowUpScreens::install(QStringLiteral("errFilas"),
                                 [&grids](const FollowUpRequest& request) { grids << request; });
        screens.onShow = [](QDialog& dialog) {
            auto& chart = static_cast<GrafErrFilas&>(dialog);
            QCOMPARE(chart.cursoMostrado(), 1);
            QCOMPARE(chart.leccionMostrada(), 1);
            QVERIFY(chart.cmdDatos->isEnabled());
            // Moves to the second lesson before the click, to prove that the grid gets the lesson
            // now shown and not the one the chart opened with.
            chart.lstLecciones->setCurrentRow(1);
            QTest::mouseClick(chart.cmdDatos, Qt::LeftButton);
        };
        FollowUpScreens::open(menu);
        QCOMPARE(grids.size(), 1);
        QCOMPARE(grids[0].values, (QList<QPair<QString, QVariant>>{{"Alumno", 1}, {"Curso", 1}, {"Leccion", 2}}));
        QCOMPARE(grids[0].disabledButtons, QStringList{"cmdGrafica"});

        screens.onShow = [](QDialog& dialog) {
            auto& chart = static_cast<GrafErrFilas&>(dialog);
            QCOMPARE(chart.leccionMostrada(), 2);
            QVERIFY(!chart.cmdDatos->isEnabled());
        };
        // The grid's request is the menu's with a course and a lesson added. With them the chart
        // opens at lesson 2 instead of lesson 1.
        FollowUpRequest fromGrid = menu;
        fromGrid.values << qMakePair(QStringLiteral("Curso"), QVariant(1))
                        << qMakePair(QStringLiteral("Leccion"), QVariant(2));
        fromGrid.disabledButtons = {QStringLiteral("cmdDatos")};
        FollowUpScreens::open(fromGrid);
        // Two entries for three openings, since the first one was refused for lack of data.
        QCOMPARE(screens.shown, QStringList({"GrafErrFilas", "GrafErrFilas"}));
    }

    void printsOneLandscapePage()
    {
        StatisticsFixture f;
        letterError(f, 1);
        GrafErrFilas screen;
        screen.Alumno = 1;
        QVERIFY(screen.Iniciar());
        // No printer and the PDF's save dialog cancelled: nothing printed, nothing said.
        Grafica::setPrinterFactory([] { return std::unique_ptr<QPrinter>(); });
        QTest::mouseClick(screen.cmdImprimir, Qt::LeftButton);
        QVERIFY(f.messages.shown.isEmpty());

        const QString pdf = f.dir.filePath(QStringLiteral("filas.pdf"));
        Grafica::setPrinterFactory([pdf] {
            auto printer = std::make_unique<QPrinter>();
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
            return printer;
        });
        QTest::mouseClick(screen.cmdImprimir, Qt::LeftButton);
        // Reset before the file is examined, so a failing check there does not leave the PDF
        // factory for later code.
        Grafica::setPrinterFactory({});
        QVERIFY(f.messages.shown.isEmpty());
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString content = QString::fromLatin1(file.readAll());
        static const QRegularExpression page(QStringLiteral("/Type\\s*/Page\\b(?!s)"));
        int pages = 0;
        for (auto match = page.globalMatch(content); match.hasNext(); match.next())
            ++pages;
        QCOMPARE(pages, 1);
        // Landscape: the media box is wider than high.
        static const QRegularExpression box(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"));
        // The box gives two corners, and with the first at 0 0 the captured numbers are width and
        // height. Landscape A4, for example, is about 842 by 595 points.
        const QRegularExpressionMatch size = box.match(content);
        QVERIFY(size.hasMatch());
        QVERIFY(size.captured(1).toDouble() > size.captured(2).toDouble());
    }
};

QTEST_MAIN(TestGrafErrFilas)
#include "test_graf_err_filas.moc"
