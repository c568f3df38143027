// The exit button: the host's veto keeps the screen open; the caption follows the language.
#include "widgets/CmdSalir.h"

#include "localisation/CIdioma.h"

#include <QDialog>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

// A stack-built dialog or bare control serves for each data row, so a language or veto set in one
// row can't leak into the next.
class TestCmdSalir : public QObject
{
    Q_OBJECT

private slots:
    void hostDecidesWhetherTheScreenCloses_data()
    {
        QTest::addColumn<bool>("hostAllows");
        QTest::newRow("host leaves the flag true") << true;
        QTest::newRow("host sets the flag false") << false;
    }
    void hostDecidesWhetherTheScreenCloses()
    {
        QFETCH(bool, hostAllows);
        QDialog screen;
        auto* exit = new CmdSalir(&screen);
        // The click below looks for a QPushButton called cmdSalir, the one inside the control, so
        // the control itself bears a different name.
        exit->setObjectName(QStringLiteral("cmdSalir1"));
        (new QVBoxLayout(&screen))->addWidget(exit);
        int raised = 0;
        // The flag arrives true, so a host that leaves it alone lets the screen close. A false
        // written through the pointer is the veto, and the slot has to write it before it returns.
        connect(exit, &CmdSalir::AlSalir, this, [&](bool* proceed) {
            ++raised;
            QVERIFY(*proceed);
            *proceed = hostAllows;
        });
        screen.show();
        QTest::mouseClick(screen.findChild<QPushButton*>(QStringLiteral("cmdSalir")), Qt::LeftButton);
        QCOMPARE(raised, 1);
        QCOMPARE(screen.isVisible(), !hostAllows);
    }

    void captionFollowsTheLanguage_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("caption");
        QTest::newRow("Spanish keeps its own") << 0 << "&Salir";
        QTest::newRow("Catalan") << 1 << "&Sortir";
        QTest::newRow("English") << 2 << "E&xit";
    }
    void captionFollowsTheLanguage()
    {
        QFETCH(int, language);
        QFETCH(QString, caption);
        CIdioma idioma;
        idioma.setIdioma(language);
        CmdSalir exit;
        exit.setTraduccio(&idioma);
        QCOMPARE(exit.cmdSalir->text(), caption);
        // The tooltip is expected in Spanish whatever the language: with language 1 the caption
        // becomes "&Sortir" and the tooltip stays.
        QCOMPARE(exit.cmdSalir->toolTip(), QStringLiteral("Salir del formulario"));
    }
};

QTEST_MAIN(TestCmdSalir)
#include "test_cmdsalir.moc"
