// Return and the keypad's Enter press every push button of the program that shows the focus, as
// Space does: each is a ReturnKeyButton. The screens of the menus are opened the way the program
// opens them, from its own list (a screen added there is looked at too), and every window they
// show is looked at; the screens opened only from other screens are built from a table. Enter
// typed in a field presses a button only on the screens that make one their default.
#include "administration/Clases.h"
#include "administration/DiscoLlave.h"
#include "administration/EnvMensa.h"
#include "administration/TransferFileChoice.h"
#include "administration/Usuario.h"
#include "admintests/ResumenControl.h"
#include "analysis/Errores.h"
#include "analysis/Grafica.h"
#include "analysis/TargetedPracticeExerciseList.h"
#include "app/MenuActionsScreens.h"
#include "app/Principal.h"
#include "support/ProgramFixture.h"
#include "exercise/Alfanumerico.h"
#include "exercise/Aprendizaje.h"
#include "exercise/CargarTexto.h"
#include "exercise/Dictados.h"
#include "exercise/EditText.h"
#include "exercise/SalvarTexto.h"
#include "exercise/Velocidad.h"
#include "maintenance/BorrarPAdmin.h"
#include "reports/ImpInforme.h"
#include "reports/LisAlumnos.h"
#include "reports/LisCursos.h"
#include "statistics/GrafPPMS.h"
#include "widgets/CmdSalir.h"
#include "widgets/ReturnKeyButton.h"

#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Qt's own dialogs (files, messages, input, progress) keep Qt's buttons, which their dialog
// already presses with Enter.
bool qtsOwnDialog(const QWidget* widget)
{
    static const QList<QByteArray> stock = {"QFileDialog",  "QMessageBox", "QInputDialog", "QProgressDialog",
                                            "QColorDialog", "QFontDialog", "QPrintDialog", "QPageSetupDialog",
                                            "QPrintPreviewDialog"};
    for (const QMetaObject* type = widget->metaObject(); type; type = type->superClass())
        if (stock.contains(QByteArray(type->className())))
            return true;
    return false;
}

bool insideQtsOwnDialog(const QWidget* widget)
{
    for (; widget; widget = widget->parentWidget())
        if (qtsOwnDialog(widget))
            return true;
    return false;
}

// The push buttons of a screen, each as "window/button": those Return would not press as Space
// does, and those Enter typed in a field of their window would press.
struct ButtonCensus
{
    int buttons = 0;
    QStringList plain;
    QStringList defaults;

    void lookAt(const QWidget* screen)
    {
        for (const QPushButton* button : screen->findChildren<QPushButton*>()) {
            if (insideQtsOwnDialog(button))
                continue;
            ++buttons;
            const QString where = button->window()->objectName() + QLatin1Char('/') + button->objectName();
            if (!qobject_cast<const ReturnKeyButton*>(button))
                plain << where;
            if (button->isDefault() || button->autoDefault())
                defaults << where;
        }
        plain.removeDuplicates();
        defaults.removeDuplicates();
    }
};

// Every window of the program shown while it is installed is looked at, then closed as Escape
// or its close box would, whatever the screen was doing.
class WindowWatcher : public QObject
{
public:
    ButtonCensus census;
    QStringList shown;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || !watched->isWidgetType())
            return false;
        auto* window = static_cast<QWidget*>(watched);
        if (!window->isWindow())
            return false;
        if (!qtsOwnDialog(window)) {
            shown << window->objectName();
            census.lookAt(window);
        }
        QPointer<QWidget> guard(window);
        QTimer::singleShot(0, window, [guard] {
            if (!guard)
                return;
            if (auto* dialog = qobject_cast<QDialog*>(guard.data()))
                dialog->QDialog::done(QDialog::Rejected);
            else
                guard->close();
        });
        return false;
    }
};

// The buttons the screens make their default on purpose: Enter typed in a field presses them.
const QStringList IntendedDefaults = {
    QStringLiteral("AcercaDe/cmdAceptar"), QStringLiteral("DiscoLlave/cmdAceptar"),
    QStringLiteral("ImpInforme/cmdImprimir"), QStringLiteral("SalvarTexto/cmdSalvar"),
    QStringLiteral("TransferFileChoice/cmdAceptar"), QStringLiteral("Usuario/cmdAceptar")};

using ScreenFactory = std::function<std::unique_ptr<QWidget>()>;

// Tab from the control before `target`, as a user reaches a button whose focus then shows.
void tabTo(QWidget* target)
{
    QApplication::setActiveWindow(target->window());
    QWidget* before = target->previousInFocusChain();
    while (before != target
           && (!(before->focusPolicy() & Qt::TabFocus) || !before->isVisible() || !before->isEnabled()))
        before = before->previousInFocusChain();
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), target);
}

// The screens no menu opens: the login, the choices of a drive or a student's file, the output
// dialog, the chart window, the error analysis, the targeted practice's list, the control tests'
// summary, the text dialogs, the exercise screens, the lesson speed charts, the attendance
// listing, and the main window itself.
QList<std::pair<QString, ScreenFactory>> screensOpenedFromOthers()
{
    return {
        {QStringLiteral("Usuario"), [] { return std::make_unique<Usuario>(); }},
        {QStringLiteral("TransferFileChoice"),
         [] {
             return std::make_unique<TransferFileChoice>(QDir::tempPath(), QStringList(), TransferFileChoice::Login);
         }},
        {QStringLiteral("DiscoLlave"), [] { return std::make_unique<DiscoLlave>(); }},
        {QStringLiteral("ImpInforme"), [] { return std::make_unique<ImpInforme>(); }},
        {QStringLiteral("Grafica"), [] { return std::make_unique<Grafica>(); }},
        {QStringLiteral("Errores"), [] { return std::make_unique<Errores>(); }},
        {QStringLiteral("TargetedPracticeExerciseList"), [] { return std::make_unique<TargetedPracticeExerciseList>(); }},
        {QStringLiteral("ResumenControl"), [] { return std::make_unique<ResumenControl>(); }},
        {QStringLiteral("SalvarTexto"), [] { return std::make_unique<SalvarTexto>(); }},
        {QStringLiteral("CargarTexto"),
         [] {
             auto editor = std::make_unique<EditText>();
             new CargarTexto(editor.get(), editor.get());
             return editor;
         }},
        {QStringLiteral("Velocidad"), [] { return std::make_unique<Velocidad>(); }},
        {QStringLiteral("Aprendizaje"), [] { return std::make_unique<Aprendizaje>(); }},
        {QStringLiteral("Alfanumerico"), [] { return std::make_unique<Alfanumerico>(); }},
        {QStringLiteral("Dictados"), [] { return std::make_unique<Dictados>(); }},
        {QStringLiteral("GrafPPMS"), [] { return std::make_unique<GrafPPMS>(); }},
        {QStringLiteral("LisControlAsistencia"), [] { return std::make_unique<LisControlAsistencia>(); }},
        {QStringLiteral("Principal"), [] { return std::make_unique<Principal>(); }},
    };
}

// What the menus hand the screens that need it.
ScreenRequest requestFor(const QString& screen)
{
    ScreenRequest request{screen, {}, true};
    if (screen == QLatin1String("Lecciones"))
        request.properties = {{QStringLiteral("Curso"), 1}};
    else
        request.properties = {{QStringLiteral("Curso"), 0}, {QStringLiteral("Leccion"), 0}, {QStringLiteral("Alumno"), 1}};
    return request;
}

} // namespace

class TestScreenButtons : public QObject, protected ProgramFixture
{
    Q_OBJECT

private slots:
    void init() { openProgram(); }
    void cleanup() { closeProgram(); }

    void everyScreenOfTheMenus()
    {
        // What the administrative tests copy, a result of each of them and an error of the
        // student: without them those screens say so and stay closed.
        execute(QStringLiteral("INSERT INTO BASEDATOS (codigo, Nombre) VALUES (1, 'SOLO')"));
        execute(QStringLiteral("INSERT INTO ARTICULOS (CODIGO, Articulo, Definicion, Precio) VALUES (1, 'A', 'B', 1)"));
        // The tables are the program's result tables, named here.
        for (const char* table : {"ALUM_BD", "ALUM_ALB", "ALUM_PNUMER"})
            execute(QStringLiteral("INSERT INTO %1 (fecha, Alumno, tiempo, PPM, PPM_BRUTAS, PPM_NETAS, Errores, "
                                   "Coef_Err) VALUES ('10/01/24 9:30', 1, 60, 100, 100, 100, 0, 0)")
                        .arg(QLatin1String(table)));
        execute(QStringLiteral("INSERT INTO EJER_LETRAS (Alumno, Curso, Leccion, Ejercicio, LETRA, Errores) "
                               "VALUES (1, 1, 1, 1, 'a', 1)"));
        ProgramScreens screens(nullptr, [] {});
        QVERIFY(screens.names().size() >= 50);
        WindowWatcher watcher;
        qApp->installEventFilter(&watcher);
        QStringList withoutWindow;
        for (const QString& name : screens.names()) {
            // The tutorial is a program of its own, started rather than shown.
            if (name == QLatin1String("Tutorial"))
                continue;
            watcher.shown.clear();
            screens.open(requestFor(name));
            if (watcher.shown.isEmpty())
                withoutWindow << name;
        }
        qApp->removeEventFilter(&watcher);
        QVERIFY2(withoutWindow.isEmpty(), qPrintable(withoutWindow.join(QStringLiteral(", "))));
        QVERIFY(watcher.census.buttons > 100);
        QVERIFY2(watcher.census.plain.isEmpty(), qPrintable(watcher.census.plain.join(QStringLiteral(", "))));
        for (const QString& button : watcher.census.defaults)
            QVERIFY2(IntendedDefaults.contains(button), qPrintable(button));
    }

    void everyScreenOpenedFromAnother()
    {
        ButtonCensus census;
        for (const auto& [name, make] : screensOpenedFromOthers()) {
            const std::unique_ptr<QWidget> screen = make();
            QVERIFY2(!screen->findChildren<QPushButton*>().isEmpty() || name == QLatin1String("Principal"),
                     qPrintable(name));
            census.lookAt(screen.get());
        }
        QVERIFY2(census.plain.isEmpty(), qPrintable(census.plain.join(QStringLiteral(", "))));
        std::sort(census.defaults.begin(), census.defaults.end());
        QStringList intendedHere = IntendedDefaults;
        intendedHere.removeAll(QStringLiteral("AcercaDe/cmdAceptar"));
        QCOMPARE(census.defaults, intendedHere);
    }

    // Return on a button Tab reached does what Space does, on screens whose buttons Return did
    // not press before (the confirmation screens of the Tools menu, the chart window) and on others.
    void returnOnTheFocusedButton_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<int>("key");
        for (const char* screen : {"BorrarPAdmin", "Grafica", "Clases", "LisCursos"}) {
            QTest::addRow("%s, space", screen) << screen << int(Qt::Key_Space);
            QTest::addRow("%s, return", screen) << screen << int(Qt::Key_Return);
            QTest::addRow("%s, keypad enter", screen) << screen << int(Qt::Key_Enter);
        }
    }

    void returnOnTheFocusedButton()
    {
        QFETCH(QString, screen);
        QFETCH(int, key);
        std::unique_ptr<QDialog> dialog;
        QPushButton* exit = nullptr;
        if (screen == QLatin1String("BorrarPAdmin")) {
            auto* purge = new BorrarPAdmin;
            exit = purge->cmdCancelar;
            dialog.reset(purge);
        } else if (screen == QLatin1String("Grafica")) {
            auto* chart = new Grafica;
            exit = chart->cmdSalir;
            dialog.reset(chart);
        } else if (screen == QLatin1String("Clases")) {
            auto* classes = new Clases;
            exit = classes->cmdSalir->cmdSalir;
            dialog.reset(classes);
        } else {
            auto* listing = new LisCursos;
            exit = listing->cmdSalir;
            dialog.reset(listing);
        }
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        tabTo(exit);
        QSignalSpy clicked(exit, &QPushButton::clicked);
        QTest::keyClick(exit, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QCOMPARE(clicked.size(), 1);
        QVERIFY(!dialog->isVisible());
    }

    // Return on the message screen's arrow moves every recipient across, as its click does.
    void returnOnAnArrowMovesTheRecipients()
    {
        EnvMensa compose;
        compose.show();
        QVERIFY(QTest::qWaitForWindowExposed(&compose));
        const int available = compose.lstDisponibles->count();
        QVERIFY(available > 0);
        compose.lstDisponibles->setFocus();
        tabTo(compose.cmdBotons[1]);
        QTest::keyClick(compose.cmdBotons[1], Qt::Key_Return);
        QCOMPARE(compose.lstEnviar->count(), available);
        QCOMPARE(compose.lstDisponibles->count(), 0);
        QVERIFY(compose.isVisible());
    }
};

QTEST_MAIN(TestScreenButtons)
#include "test_screen_buttons.moc"
