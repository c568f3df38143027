// A key typed on the learning screen repaints only what it changes: the typed and the model
// text, the figures, the finger due, the last key and the keyboard's highlight; nothing under
// them (the screen, its scrolling content, the results panel, the frames) is painted again. A
// key that scrolls a text moves what stays in view and paints only the lines it brings in or
// changes.
#include "FakeClock.h"
#include "support/PaintRecorder.h"
#include "support/ProgramFixture.h"
#include "exercise/Aprendizaje.h"
#include "exercise/Cronometro.h"
#include "exercise/Finestra_Resultats.h"
#include "exercise/OnScreenKeyboard.h"
#include "exercise/TypingBox.h"
#include "exercise/txtMecanografia.h"
#include "keyboard/Cp1252.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

#include <memory>

namespace {

QString nameOf(const QWidget* widget)
{
    QString name = widget->objectName();
    for (const QWidget* up = widget->parentWidget(); up; up = up->parentWidget())
        name = up->objectName() + QLatin1Char('/') + name;
    return name;
}

} // namespace

class TestKeystrokeRepaint : public QObject, protected ProgramFixture
{
    Q_OBJECT

    FakeClock clock_;

    static void typeDue(Aprendizaje& screen)
    {
        const int due = screen.txtMecanografia->model().expected();
        const QString text = due == 13 ? QStringLiteral("\r") : QString(cp1252Char(due));
        QKeyEvent press(QEvent::KeyPress, due == 13 ? Qt::Key_Return : Qt::Key_A, Qt::NoModifier, text);
        QApplication::sendEvent(screen.txtCopia, &press);
    }

private slots:
    void init() { openProgram(); }
    void cleanup() { closeProgram(); }

    void aKeyRepaintsOnlyWhatItChanges_data()
    {
        QTest::addColumn<int>("lines");
        QTest::newRow("a text in view") << 0;
        QTest::newRow("a text that scrolls") << 40;
    }
    void aKeyRepaintsOnlyWhatItChanges()
    {
        QFETCH(int, lines);
        if (lines > 0) {
            QString text;
            for (int i = 0; i < lines; ++i)
                text += QStringLiteral("asdf ñlkj fdsa jklñ\r\n");
            execute(QStringLiteral("UPDATE EJERCICIOS SET Texto=? WHERE Curso=1 AND Leccion=1 AND Ejercicio=1"), {text});
        }
        Aprendizaje screen(nullptr, &clock_);
        screen.Alumno = nAlumnoActual;
        screen.Curso = 1;
        screen.Leccion = 1;
        screen.Ejercicio = 1;
        QVERIFY(screen.Preparar());
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        screen.cmdIniciar->click();
        QApplication::processEvents();

        QList<QWidget*> changing{screen.lbLletra, screen.lbTecla, screen.teclat,
                                 screen.Finestra_Resultats->xCronometro->lbTimer};
        for (QLabel* figure : screen.Finestra_Resultats->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
            if (figure->objectName().startsWith(QLatin1String("lb")))
                changing << figure;
        const QList<QAbstractScrollArea*> texts{screen.txtMecanografia->txtTexte, screen.txtCopia};
        for (QAbstractScrollArea* text : texts)
            changing << text->viewport() << text->verticalScrollBar();

        // Each text's scroll value and whether its scroll bar shows.
        const auto places = [&texts] {
            QList<int> place;
            for (QAbstractScrollArea* text : texts)
                place << text->verticalScrollBar()->value() << text->verticalScrollBar()->isVisible();
            return place;
        };
        int scrolls = 0;
        while (!screen.txtMecanografia->Final_Text() && screen.txtMecanografia->Seguent_Posicio() < 300) {
            const QList<int> before = places();
            PaintRecorder recorder(&screen);
            clock_.advanceSeconds(1);
            typeDue(screen);
            QApplication::processEvents();
            const QList<int> after = places();
            // The key whose line brings a text's scroll bar out changes the screen's layout.
            if (after[1] != before[1] || after[3] != before[3])
                continue;
            for (auto it = recorder.painted.cbegin(); it != recorder.painted.cend(); ++it)
                QVERIFY2(changing.contains(it.key()), qPrintable(nameOf(it.key())));
            for (int i = 0; i < texts.size(); ++i) {
                if (after[2 * i] == before[2 * i])
                    continue;
                ++scrolls;
                // A line's scroll moves the lines above the caret's: the upper half is not painted.
                const QRect view = texts[i]->viewport()->rect();
                QVERIFY2(!recorder.painted.value(texts[i]->viewport()).intersects(view.adjusted(0, 0, 0, -view.height() / 2)),
                         qPrintable(nameOf(texts[i])));
            }
        }
        QCOMPARE(scrolls > 0, lines > 0);
    }
};

QTEST_MAIN(TestKeystrokeRepaint)
#include "test_keystroke_repaint.moc"
