/*
 * Presses Alt+T on three data-entry screens, under different languages, to see where the focus
 * goes and that the results box stays ticked and unpressed. init opens the program, open() adds
 * the record a case calls for and shows its screen, and cleanup destroys the screen before it
 * closes the program. The data rows pair a screen and a language with the caption and the focus
 * expected.
 */
#include "../exercise/FakeClock.h"
#include "support_admintests.h"

#include "admintests/Albaran.h"
#include "admintests/BaseDatos.h"
#include "admintests/PruebasNumericas.h"
#include "localisation/CIdioma.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include <memory>

enum class Screen { DeliveryNotes, DatabaseRecords, NumericBlocks };
// QTest keeps data columns by meta-type, so addColumn and QFETCH need Screen declared as one.
Q_DECLARE_METATYPE(Screen)

// The data-entry tests' "Presentar resultados" box only shows that every run shows its results:
// its access key reaches nothing, and the letter it shares goes at once to the time.
class TestDataEntryAccessKeys : public QObject, protected DataEntryProgram
{
    Q_OBJECT

    FakeClock clock_;
    std::unique_ptr<DataEntryTest> s_;

    // The reference holds until cleanup or another call replaces s_. When Preparar returns false
    // the screen stays hidden, which the caller catches with isVisible.
    DataEntryTest& open(Screen screen)
    {
        switch (screen) {
        case Screen::DeliveryNotes:
            cliente_->Execute(QStringLiteral("INSERT INTO ARTICULOS (CODIGO, Articulo, Definicion, Precio) "
                                             "VALUES (1, 'A-1', 'Mesa', 100)"));
            s_ = std::make_unique<Albaran>(nullptr, &clock_);
            break;
        case Screen::DatabaseRecords:
            cliente_->Execute(QStringLiteral("INSERT INTO BASEDATOS (codigo, Nombre, Direccion, C_POSTAL, Poblacion, "
                                             "Telefono, NIF) VALUES (1, 'ANA PUIG', 'C/ Mayor, 1', '08001', "
                                             "'BARCELONA', '931112233', '12345678Z')"));
            s_ = std::make_unique<BaseDatos>(nullptr, &clock_);
            break;
        case Screen::NumericBlocks:
            s_ = std::make_unique<PruebasNumericas>(nullptr, &clock_);
            break;
        }
        if (s_->Preparar()) {
            s_->show();
            // The focus checks read QApplication::focusWidget, which needs the screen to be the
            // active window.
            QApplication::setActiveWindow(s_.get());
        }
        return *s_;
    }

private slots:
    void init()
    {
        openDataEntryProgram();
        locks_.caps = true;
    }

    void cleanup()
    {
        s_.reset();
        closeDataEntryProgram();
    }

    // Each caption marks T as its access key. The first two rows expect the focus to move to the
    // time; the other three expect it to stay in the penalty box.
    void altTReachesTheTimeAndLeavesTheBoxTicked_data()
    {
        QTest::addColumn<Screen>("screen");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("toTheTime"); // the time's label takes the same letter
        QTest::newRow("delivery notes") << Screen::DeliveryNotes << 0 << "Presen&tar resultados" << true;
        QTest::newRow("numeric blocks") << Screen::NumericBlocks << 0 << "Presen&tar resultados" << true;
        QTest::newRow("database records") << Screen::DatabaseRecords << 0 << "Presen&tar resultados" << false;
        QTest::newRow("delivery notes, Catalan") << Screen::DeliveryNotes << 1 << "Presen&tar resultats" << false;
        QTest::newRow("database records, English") << Screen::DatabaseRecords << 2 << "Show resul&ts" << false;
    }
    void altTReachesTheTimeAndLeavesTheBoxTicked()
    {
        QFETCH(Screen, screen);
        QFETCH(int, language);
        QFETCH(QString, caption);
        QFETCH(bool, toTheTime);
        // Set before open(), so that the screen is built under the row's language.
        idioma_->setIdioma(language);
        DataEntryTest& s = open(screen);
        QVERIFY(s.isVisible());
        QCOMPARE(s.chResultados->text(), caption);
        s.txtPenaliza->setFocus();
        QCOMPARE(QApplication::focusWidget(), s.txtPenaliza);
        // Qt steps through widgets that share an access key on repeated presses, so the second
        // press would expose a box that merely came next in turn.
        for (int press = 0; press < 2; ++press) {
            QTest::keyClick(&s, Qt::Key_T, Qt::AltModifier);
            // A key that reached the box would have pressed it down on the spot.
            QVERIFY(!s.chResultados->isDown());
            QVERIFY(s.chResultados->isChecked());
            QCOMPARE(QApplication::focusWidget(), toTheTime ? s.txtTiempo : s.txtPenaliza);
        }
        QVERIFY(presenter_->shown.isEmpty());
    }
};

QTEST_MAIN(TestDataEntryAccessKeys)
#include "test_data_entry_access_keys.moc"
