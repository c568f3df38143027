// Alt chords on the maintenance screens, pressed as a teacher would with the program's shell
// installed: an Alt+letter that no access key takes types nothing into the field with the
// focus (editing or not), every access key shown still acts, and AltGr's characters type.
#include "../maintenance/MaintenanceDriver.h"
#include "administration/Alumnos.h"
#include "administration/Clases.h"
#include "app/AltChords.h"
#include "widgets/Botonera.h"

#include <QMenu>

namespace {

// One key press on the widget with the focus, written as in the table:
//   alt+E, alt+shift+E, alt+1, alt+space   Alt chords (the access key of a button, or none)
//   altgr+@                                the character of AltGr's level, as X11 reports it
//   ctrl+alt+2=@                           the character of AltGr sent as Ctrl+Alt (remote sessions)
//   fN=text                                the focus into field N, its text replaced by typing
//   first                                  the navigator's first record
void press(QDialog& screen, const std::function<QLineEdit*(int)>& field, const QString& step)
{
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &screen;
    if (step == QLatin1String("first")) {
        QTest::mouseClick(screen.findChild<Botonera*>()->cmdBotons[Botonera::Inicio], Qt::LeftButton);
    } else if (step.startsWith(QLatin1Char('f'))) {
        QLineEdit* box = field(step.mid(1).section(QLatin1Char('='), 0, 0).toInt());
        box->setFocus(Qt::MouseFocusReason);
        box->clear();
        typeText(box, step.section(QLatin1Char('='), 1));
    } else if (step.startsWith(QStringLiteral("altgr+"))) {
        const QChar c = step.back();
        QTest::sendKeyEvent(QTest::Click, target, Qt::Key(c.toUpper().unicode()), QString(c), Qt::GroupSwitchModifier);
    } else if (step.startsWith(QStringLiteral("ctrl+alt+"))) {
        const QChar key = step.at(9);
        QTest::sendKeyEvent(QTest::Click, target, Qt::Key(key.unicode()), step.section(QLatin1Char('='), 1),
                            Qt::ControlModifier | Qt::AltModifier);
    } else {
        Qt::KeyboardModifiers modifiers = Qt::AltModifier;
        QString key = step.mid(4);
        if (key.startsWith(QStringLiteral("shift+"))) {
            modifiers |= Qt::ShiftModifier;
            key = key.mid(6);
        }
        const bool space = key == QLatin1String("space");
        const QChar letter = space ? QLatin1Char(' ') : key.front();
        const QString text = modifiers & Qt::ShiftModifier ? QString(letter.toUpper()) : QString(letter.toLower());
        QTest::sendKeyEvent(QTest::Click, target, space ? Qt::Key_Space : Qt::Key(letter.toUpper().unicode()), text,
                            modifiers);
        // A button's shortcut clicks it a moment later, as a user sees it pressed.
        QTest::qWait(250);
    }
}

} // namespace

class TestAltChords : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { AltChords::install(); }

    // The keys in order; then the text of a field (the name, 2, or the password, 9), whether the
    // screen is still editing, and the name row 1 holds.
    void maintenanceScreens_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QString>("stored");

        const QString ana = QStringLiteral("Ana Puig");
        QTest::newRow("Alumnos, Editar then a second Alt+E") << "Alumnos" << 0 << "alt+E|alt+E" << 2 << ana << true << ana;
        QTest::newRow("Alumnos, Alt+E twice then Actualizar")
            << "Alumnos" << 0 << "alt+E|alt+E|alt+A" << 2 << ana << false << ana;
        QTest::newRow("Alumnos, Cancelar by its key") << "Alumnos" << 0 << "alt+E|f2=Anna|alt+C" << 2 << ana << false << ana;
        QTest::newRow("Alumnos, a name typed and saved by keys")
            << "Alumnos" << 0 << "alt+E|f2=Anna|alt+E|alt+A" << 2 << "Anna" << false << "Anna";
        QTest::newRow("Alumnos, Alt+Shift, a digit, Space")
            << "Alumnos" << 0 << "alt+E|alt+shift+E|alt+1|alt+space" << 2 << ana << true << ana;
        QTest::newRow("Alumnos, Catalan, a second Alt+E") << "Alumnos" << 1 << "alt+E|alt+E" << 2 << ana << true << ana;
        QTest::newRow("Alumnos, English, Alt+U in the password")
            << "Alumnos" << 2 << "alt+E|f9=nur1|alt+U" << 9 << "nur1" << true << ana;
        QTest::newRow("Alumnos, adding: the greyed Nuevo and Borrar")
            << "Alumnos" << 0 << "alt+N|f2=Na|alt+N|alt+B" << 2 << "Na" << true << ana;
        QTest::newRow("Alumnos, not editing: letters nothing takes")
            << "Alumnos" << 0 << "alt+U|alt+Z" << 2 << ana << false << ana;
        const QString primero = QStringLiteral("Primero A");
        QTest::newRow("Clases, Editar then a second Alt+E")
            << "Clases" << 0 << "first|alt+E|alt+E|alt+A" << 2 << primero << false << primero;
        QTest::newRow("Clases, Catalan, letters nothing takes")
            << "Clases" << 1 << "first|alt+E|f2=Primer|alt+Q|alt+shift+Q" << 2 << "Primer" << true << primero;
        // AltGr's characters, with Alt+E ("&Editar") on the same key as the euro.
        QTest::newRow("Alumnos, AltGr characters")
            << "Alumnos" << 0 << "alt+E|f2=a|altgr+@|altgr+#|altgr+€|altgr+[|altgr+{" << 2 << "a@#€[{" << true << ana;
        QTest::newRow("Alumnos, AltGr as Ctrl+Alt")
            << "Alumnos" << 0 << "alt+E|f2=b|ctrl+alt+2=@|ctrl+alt+E=€|ctrl+alt+3=#" << 2 << "b@€#" << true << ana;
        QTest::newRow("Clases, Catalan, AltGr characters")
            << "Clases" << 1 << "first|alt+E|f2=c|altgr+@|altgr+€|altgr+{" << 2 << "c@€{" << true << primero;
    }

    void maintenanceScreens()
    {
        QFETCH(QString, screen);
        QFETCH(int, language);
        QFETCH(QString, keys);
        ContentFixture db(language);
        std::unique_ptr<QDialog> shown;
        std::function<QLineEdit*(int)> fieldOf;
        BotonsBD* bar = nullptr;
        QString table;
        if (screen == QLatin1String("Alumnos")) {
            auto* alumnos = new Alumnos;
            shown.reset(alumnos);
            fieldOf = [alumnos](int n) { return alumnos->txtFields[n]->Text1; };
            bar = alumnos->BotonsBD;
            table = QStringLiteral("SELECT Nombre FROM ALUMNOS WHERE CODIGO=1");
        } else {
            auto* clases = new Clases;
            shown.reset(clases);
            fieldOf = [clases](int n) { return clases->txtFields.at(n)->Text1; };
            bar = clases->BotonsBD;
            table = QStringLiteral("SELECT Nombre FROM CLASES WHERE Clase=1");
        }
        QFETCH(int, field);
        QString text;
        bool stillEditing = false;
        whenShown([&] {
            for (const QString& step : keys.split(QLatin1Char('|')))
                press(*shown, fieldOf, step);
            text = fieldOf(field)->text();
            stillEditing = bar->cmdBotons[BotonsBD::Actualizar]->isEnabled();
        });
        if (auto* alumnos = qobject_cast<Alumnos*>(shown.get()))
            alumnos->Activar();
        else
            static_cast<Clases*>(shown.get())->Activar();
        QTEST(text, "text");
        QTEST(stillEditing, "editing");
        QTEST(db.rows(table), "stored");
        QVERIFY2(db.messages.shown.isEmpty(), qPrintable(db.shown()));
    }

    // In an open menu Alt+letter still picks the item of that letter.
    void openMenuTakesItsLetter()
    {
        QMenu menu;
        QAction* chosen = nullptr;
        menu.addAction(QStringLiteral("&Primero"));
        QAction* second = menu.addAction(QStringLiteral("&Segundo"));
        QObject::connect(&menu, &QMenu::triggered, [&](QAction* action) { chosen = action; });
        menu.popup(QPoint(10, 10));
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        QTest::keyClick(&menu, Qt::Key_S, Qt::AltModifier);
        QTRY_COMPARE(chosen, second);
    }
};

QTEST_MAIN(TestAltChords)
#include "test_alt_chords.moc"
