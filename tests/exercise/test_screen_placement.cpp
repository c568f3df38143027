// Where the exercise screens go on a small desktop: the window, title bar included, inside the
// desktop's free area, and every control of the learning and alphanumeric screens inside it.
#include "FakeClock.h"
#include "core/LockKeys.h"
#include "core/ProgramState.h"
#include "support/FixtureDatabase.h"
#include "support/ProgramFixture.h"
#include "db/Cliente.h"
#include "exercise/Alfanumerico.h"
#include "exercise/Aprendizaje.h"
#include "exercise/ResultScreenOpener.h"
#include "localisation/CIdioma.h"
#include "localisation/RecordingPresenter.h"
#include "widgets/ScreenHelpers.h"

#include <QAbstractButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Claims that every result screen exists and opens none, so code that asks for one goes on without
// another window appearing over the screen under test.
class EveryResultScreen final : public ResultScreenOpener
{
public:
    bool exists(ResultScreen) const override { return true; }
    void open(const ResultScreenRequest&) override {}
};

} // namespace

class TestScreenPlacement : public QObject, protected ProgramFixture
{
    Q_OBJECT

    EveryResultScreen results_;
    // The screens get a bare pointer to this clock. Each is a local of its test function, so it is
    // gone before the clock.
    FakeClock clock_;

private slots:
    // Qt Test calls this before every data row, so each size and each language starts from a newly
    // opened program.
    void init()
    {
        openProgram();
        // Lesson 1 and its exercise 1 for course 2, which the alphanumeric rows prepare. The
        // lesson goes in first, and nothing is added here for course 1.
        cliente_->Execute(QStringLiteral("INSERT INTO LECCIONES (Curso, codigo, Nombre) VALUES (2, 1, 'Cifras')"));
        cliente_->Execute(QStringLiteral("INSERT INTO EJERCICIOS (Curso, Leccion, Ejercicio, Comentario, Texto, tiempo, "
                                         "Velocidad, PPM) VALUES (2, 1, 1, 'Cifras', '12 34', '00:02:00', 0, 0)"));
        ResultScreenOpener::install(&results_);
    }

    void cleanup()
    {
        // Runs after a failed row too, so the installed pointer to this object's member does not
        // stay behind.
        ResultScreenOpener::install(nullptr);
        closeProgram();
    }

    // The window frame lies inside the free area, the client as near the wanted size as the
    // area leaves.
    void placementTable_data()
    {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QSize>("wanted");
        QTest::addColumn<QRect>("client");
        QTest::newRow("1024x768, a title bar") << QRect(0, 0, 1024, 768) << QMargins(0, 30, 0, 0) << QSize(1000, 800)
                                               << QRect(12, 30, 1000, 738);
        QTest::newRow("1024x768, a title bar and a 27 px panel")
            << QRect(0, 27, 1024, 741) << QMargins(0, 30, 0, 0) << QSize(1000, 800) << QRect(12, 57, 1000, 711);
        QTest::newRow("1024x768, borders too") << QRect(0, 27, 1024, 741) << QMargins(4, 30, 4, 4) << QSize(1024, 800)
                                               << QRect(4, 57, 1016, 707);
        // With room to spare the client itself is centred, not the frame: (1280 - 1000) / 2 = 140
        // and (1024 - 800) / 2 = 112. Centring the framed window, 834 high, would put the client's
        // top at 95 + 30 = 125.
        QTest::newRow("1280x1024") << QRect(0, 0, 1280, 1024) << QMargins(4, 30, 4, 4) << QSize(1000, 800)
                                   << QRect(140, 112, 1000, 800);
    }

    void placementTable()
    {
        QFETCH(QRect, area);
        QFETCH(QMargins, frame);
        QFETCH(QSize, wanted);
        QFETCH(QRect, client);
        const QRect placed = fittedClientGeometry(area, wanted, frame, area.center());
        QCOMPARE(placed, client);
        // Checked apart from the exact rectangle, so a wrong expected value in the table cannot
        // let the frame leave the area.
        QVERIFY(area.contains(placed.marginsAdded(frame)));
    }

    // At 1024x768 with a panel and a title bar, every button of the learning and the
    // alphanumeric screens shows whole, in every language.
    void everyButtonShows_data()
    {
        QTest::addColumn<int>("course");
        QTest::addColumn<int>("language");
        for (int language : {0, 1, 2}) {
            QTest::addRow("learning, %d", language) << 1 << language;
            QTest::addRow("alphanumeric, %d", language) << 2 << language;
        }
    }

    void everyButtonShows()
    {
        QFETCH(int, course);
        QFETCH(int, language);
        // Set before the screen is built, so that construction and Preparar() both run in the
        // row's language.
        idioma_->setIdioma(language);
        std::unique_ptr<ExerciseScreen> screen;
        if (course == 1)
            screen = std::make_unique<Aprendizaje>(nullptr, &clock_);
        else
            screen = std::make_unique<Alfanumerico>(nullptr, &clock_);
        screen->Alumno = 1;
        screen->Curso = course;
        screen->Leccion = 1;
        screen->Ejercicio = 1;
        QVERIFY(screen->Preparar());
        const QRect area(0, 27, 1024, 741);
        // setGeometry() takes the client rectangle without the frame, which is what the helper
        // returns: here 1000 x 711 at (12, 57), 89 pixels lower than wanted.
        screen->setGeometry(fittedClientGeometry(area, QSize(1000, 800), QMargins(0, 30, 0, 0), area.center()));
        screen->show();
        QVERIFY(QTest::qWaitForWindowExposed(screen.get()));
        // Buttons are measured against the visible part of the scroll area, so one reached only by
        // scrolling fails.
        const auto* viewport = screen->findChild<QScrollArea*>()->viewport();
        int buttons = 0;
        for (QAbstractButton* button : screen->findChildren<QAbstractButton*>()) {
            // A button inside a hidden parent counts as not visible as well.
            if (!button->isVisible())
                continue;
            ++buttons;
            // mapTo() needs the viewport to be an ancestor of the button, so every visible button
            // has to live inside the scroll area.
            const QRect inViewport(button->mapTo(viewport, QPoint()), button->size());
            QVERIFY2(viewport->rect().contains(inViewport), qPrintable(button->objectName() + QLatin1Char(' ') + button->text()));
            // A caption shows whole (the record bar's picture buttons have none).
            if (!button->text().isEmpty())
                QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(button->text()));
        }
        // Without a minimum, a screen that showed no buttons would pass the loop unchecked.
        QVERIFY(buttons >= 6);
    }
};

QTEST_MAIN(TestScreenPlacement)
#include "test_screen_placement.moc"
