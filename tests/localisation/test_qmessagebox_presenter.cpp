/*
 * Answers real message boxes from inside their own event loop and compares what they showed with
 * what the presenter returned. The presenter call does not return until the box is closed, so a
 * test first queues its reading and its button press on a zero timer and then opens the box. The
 * timer's code copies the box's state into locals of the test and presses a button; the
 * comparisons on those copies follow once the call is back.
 */
#include "localisation/QMessageBoxPresenter.h"
#include "support/ModalWait.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QtTest>

// The real message box: the Windows style value becomes buttons, icon and default button, and
// the button the user presses comes back as its Windows code.
class TestQMessageBoxPresenter : public QObject
{
    Q_OBJECT

private slots:
    void styleAndAnswer_data();
    void styleAndAnswer();
    void escapeAnswersCancel();
    void buttonsReadInTheLanguageAskedFor_data();
    void buttonsReadInTheLanguageAskedFor();
    void titleReadsWhole_data();
    void titleReadsWhole();
};

using Buttons = QMessageBox::StandardButtons;
Q_DECLARE_METATYPE(QMessageBox::StandardButton)
Q_DECLARE_METATYPE(QMessageBox::Icon)

namespace {

// Holds copies, so the values can still be compared after the box has closed.
struct SeenBox
{
    QString text;
    QString title;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Once the box is up, notes what it shows and lets `act` answer it as the user would.
void whenTheBoxShows(SeenBox& seen, std::function<void(QMessageBox*)> act)
{
    // Has to be armed before the presenter is called: the zero timer fires in the box's own event
    // loop. `act` is captured by value because the parameter is gone by then, `seen` by reference,
    // so it must outlive the presenter call.
    QTimer::singleShot(0, [&seen, act] {
        // Stands before the first QVERIFY because a failed QVERIFY returns from this lambda alone,
        // while the test is still waiting inside the presenter for an answer.
        const ModalsEndedOnFailure ending;
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        seen.text = box->text();
        seen.title = box->windowTitle();
        seen.buttons = box->standardButtons();
        seen.defaultButton = box->standardButton(box->defaultButton());
        seen.icon = box->icon();
        act(box);
    });
}

} // namespace

void TestQMessageBoxPresenter::styleAndAnswer_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<Buttons>("buttons");
    QTest::addColumn<QMessageBox::StandardButton>("defaultButton");
    QTest::addColumn<QMessageBox::Icon>("icon");
    QTest::addColumn<QMessageBox::StandardButton>("press");
    QTest::addColumn<int>("code");

    // No button constant is added here: OK alone is the zero value of the button group, and with
    // no default given the first button is the default.
    QTest::newRow("OK, exclamation") << vbExclamation << Buttons(QMessageBox::Ok)
                                     << QMessageBox::Ok << QMessageBox::Warning
                                     << QMessageBox::Ok << vbOK;
    // 4 + 32 + 256 = 292 selects Yes/No, the question icon and the second button as default. Yes
    // is pressed while No is the default, so a presenter that returned the default would fail.
    QTest::newRow("Yes/No, question, second default")
        << vbYesNo + vbQuestion + vbDefaultButton2 << Buttons(QMessageBox::Yes | QMessageBox::No)
        << QMessageBox::No << QMessageBox::Question << QMessageBox::Yes << vbYes;
    QTest::newRow("Yes/No, information, answered No")
        << vbYesNo + vbInformation << Buttons(QMessageBox::Yes | QMessageBox::No)
        << QMessageBox::Yes << QMessageBox::Information << QMessageBox::No << vbNo;
    QTest::newRow("Retry/Cancel, critical") << vbRetryCancel + vbCritical
                                            << Buttons(QMessageBox::Retry | QMessageBox::Cancel)
                                            << QMessageBox::Retry << QMessageBox::Critical
                                            << QMessageBox::Cancel << vbCancel;
    QTest::newRow("Abort/Retry/Ignore, third default")
        << vbAbortRetryIgnore + vbDefaultButton3
        << Buttons(QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore)
        << QMessageBox::Ignore << QMessageBox::NoIcon << QMessageBox::Retry << vbRetry;
    QTest::newRow("Yes/No/Cancel") << vbYesNoCancel
                                   << Buttons(QMessageBox::Yes | QMessageBox::No
                                              | QMessageBox::Cancel)
                                   << QMessageBox::Yes << QMessageBox::NoIcon
                                   << QMessageBox::Cancel << vbCancel;
    QTest::newRow("OK/Cancel") << vbOKCancel << Buttons(QMessageBox::Ok | QMessageBox::Cancel)
                               << QMessageBox::Ok << QMessageBox::NoIcon << QMessageBox::Ok
                               << vbOK;
}

void TestQMessageBoxPresenter::styleAndAnswer()
{
    QFETCH(int, style);
    QFETCH(Buttons, buttons);
    QFETCH(QMessageBox::StandardButton, defaultButton);
    QFETCH(QMessageBox::Icon, icon);
    QFETCH(QMessageBox::StandardButton, press);
    QFETCH(int, code);

    SeenBox seen;
    // `press` must be one of the row's buttons: button() gives null for a button the box does not
    // have.
    whenTheBoxShows(seen, [press](QMessageBox* box) { box->button(press)->click(); });
    QMessageBoxPresenter presenter;
    // The lone \r between the lines has to reach the box as \n, which the last comparison checks.
    const int answer = presenter.show(QStringLiteral("Primera línea\rSegunda línea"), style,
                                      QStringLiteral("Pulsoria"));
    QCOMPARE(answer, code);
    QCOMPARE(seen.buttons, buttons);
    QCOMPARE(seen.defaultButton, defaultButton);
    QCOMPARE(seen.icon, icon);
    QCOMPARE(seen.title, QStringLiteral("Pulsoria"));
    QCOMPARE(seen.text, QStringLiteral("Primera línea\nSegunda línea"));
}

void TestQMessageBoxPresenter::escapeAnswersCancel()
{
    SeenBox seen;
    // The key goes to the box, not to a button. OK is the default, so falling back on the default
    // button would give vbOK and fail.
    whenTheBoxShows(seen, [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
    QMessageBoxPresenter presenter;
    QCOMPARE(presenter.show(QStringLiteral("¿Continuar?"), vbOKCancel, QString()), vbCancel);
}

void TestQMessageBoxPresenter::buttonsReadInTheLanguageAskedFor_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("yes");
    QTest::addColumn<QString>("no");
    QTest::addColumn<QString>("ok");
    QTest::newRow("Spanish") << 0 << QStringLiteral("&Sí") << QStringLiteral("&No") << QStringLiteral("Aceptar");
    QTest::newRow("Catalan") << 1 << QStringLiteral("&Sí") << QStringLiteral("&No") << QStringLiteral("Acceptar");
    QTest::newRow("English") << 2 << QStringLiteral("&Yes") << QStringLiteral("&No") << QStringLiteral("OK");
}

// The buttons do not depend on the toolkit's translation of the moment: a notice written in
// another language than the program's gets its buttons in that language.
void TestQMessageBoxPresenter::buttonsReadInTheLanguageAskedFor()
{
    QFETCH(int, language);
    QFETCH(QString, yes);
    QFETCH(QString, no);
    QFETCH(QString, ok);
    QMessageBoxPresenter presenter;
    QStringList captions;
    // Arm it once before each box, not twice in advance: both timers could then fire on the first
    // box, which has no OK button. Captions from both boxes gather in the one list.
    const auto noteAndPress = [&captions](QMessageBox::StandardButton press) {
        QTimer::singleShot(0, [&captions, press] {
            const ModalsEndedOnFailure ending;
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            for (QAbstractButton* button : box->buttons())
                captions << button->text();
            box->button(press)->click();
        });
    };
    noteAndPress(QMessageBox::No);
    QCOMPARE(presenter.showWithButtonsIn(language, QStringLiteral("?"), vbYesNo, QString()), vbNo);
    noteAndPress(QMessageBox::Ok);
    QCOMPARE(presenter.showWithButtonsIn(language, QStringLiteral("!"), vbOKOnly, QString()), vbOK);
    // The order of the buttons depends on the platform, so both lists are sorted; Yes/No and then
    // OK give three captions.
    captions.sort();
    QStringList expected{yes, no, ok};
    expected.sort();
    QCOMPARE(captions, expected);
}


// A short message under a longer title leaves the title bar room for the whole title as a
// window manager draws it (bold, larger than the program's font) beside the window's icon and
// three buttons, each at least a line high, and never grows past the screen.
void TestQMessageBoxPresenter::titleReadsWhole_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::newRow("the login's wrong password") << "Entrada de usuario" << "La clave no es correcta";
    QTest::newRow("Catalan") << "Entrada d'usuari" << "La clau no és correcta";
    // 20 times 13 characters make 260, to bring the screen limit into play, while the one-word
    // message adds hardly any width of its own.
    QTest::newRow("a title longer than the screen") << QString(QStringLiteral("Pulsoria Pro ")).repeated(20) << "Sí";
}

void TestQMessageBoxPresenter::titleReadsWhole()
{
    QFETCH(QString, title);
    QFETCH(QString, text);
    int width = 0;
    int screenWidth = 0;
    SeenBox seen;
    whenTheBoxShows(seen, [&](QMessageBox* box) {
        width = box->width();
        screenWidth = box->screen()->availableGeometry().width();
        box->button(QMessageBox::Ok)->click();
    });
    QMessageBoxPresenter presenter;
    presenter.show(text, vbCritical, title);
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    // A 10 point font is measured at 12 points, bold.
    font.setPointSizeF(font.pointSizeF() * 1.2);
    const QFontMetrics metrics(font);
    const int titleBar = metrics.horizontalAdvance(title) + 4 * metrics.height();
    // A title bar of 230 pixels asks for a box at least that wide. On a 1920 pixel screen the
    // demand stops at 1440, so a longer title may be cut as long as the box stays within the
    // screen.
    QVERIFY2(width >= std::min(titleBar, screenWidth * 3 / 4), qPrintable(QString::number(width)));
    QVERIFY(width <= screenWidth);
}

QTEST_MAIN(TestQMessageBoxPresenter)
#include "test_qmessagebox_presenter.moc"
