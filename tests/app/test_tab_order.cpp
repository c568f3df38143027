// Tab goes through each record screen as the screen reads, top to bottom and along each row,
// and round to the first field again: the screens are opened the way the menus open them, put
// into a new record where they have an edit bar, and driven by Tab alone.
#include "app/MenuActionsScreens.h"
#include "core/ProgramState.h"
#include "support/ModalWait.h"
#include "support/ProgramFixture.h"
#include "widgets/Botonera.h"
#include "widgets/BotonsBD.h"
#include "widgets/CmbComboBD.h"
#include "widgets/TxtBoxDB.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {

// The control a Tab stop belongs to: a field's box or list stands for the field, a bar's button
// for its bar.
QString controlOf(QWidget* stop)
{
    QWidget* parent = stop->parentWidget();
    if (parent && (parent->focusProxy() == stop || qobject_cast<Botonera*>(parent) || qobject_cast<BotonsBD*>(parent)))
        return parent->objectName();
    return stop->objectName();
}

QStringList names(const char* list)
{
    return QString::fromLatin1(list).split(QLatin1Char(' '));
}

} // namespace

class TestTabOrder : public QObject, protected ProgramFixture
{
    Q_OBJECT

private slots:
    void init()
    {
        openProgram({.student = 0});
        lProfesor = true;
    }
    void cleanup() { closeProgram(); }

    void tabFollowsTheScreen_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("choices");
        QTest::addColumn<QStringList>("round");
        QStringList student = names("txtFields_2 txtFields_3 txtFields_4 txtFields_5 txtFields_6 cmbCursos cmbLeccion "
                                    "txtFields_8 txtFields_9 cmbClases cmdFoto");
        for (int i = 1; i <= 9; ++i)
            student << QStringLiteral("chAcceso_%1").arg(i);
        for (const char* limit : {"txtCoeficiente", "txtPenaliza"})
            for (int i = 1; i <= 4; ++i)
                student << QStringLiteral("%1_%2").arg(QLatin1String(limit)).arg(i);
        student << names("cmbAcceso Botonera BotonsBD cmdSalir1 txtFields_2");
        QTest::newRow("students") << "Alumnos" << "" << student;
        QTest::newRow("classes") << "Clases" << ""
                                 << names("txtFields_1 txtFields_2 cmdImprimir Botonera BotonsBD cmdSalir txtFields_1");
        QTest::newRow("courses") << "Cursos" << ""
                                 << names("txtFields_1 txtFields_2 opgModulo_1 opgModulo_2 opgModulo_3 cmdImprimir "
                                          "cmdLecciones Botonera BotonsBD cmdSalir txtFields_1");
        QTest::newRow("lessons") << "Leccion" << "cmbCursos=5"
                                 << names("cmbCursos txtFields_1 txtFields_2 cmdImprimir cmdEjercicios Botonera "
                                          "BotonsBD cmdSalir1 cmbCursos");
        // A new number, once left, locks the course, the lesson and the number, and the navigator.
        QTest::newRow("exercises") << "EJERCICI" << "cmbCursos=1 cmbLecciones=1 txtFields_1=9"
                                   << names("cmbCursos cmbLecciones txtFields_1 txtFields_2 txtFields_3 txtFields_4 "
                                            "txtMemo cmdImprimir BotonsBD cmdSalir1 txtFields_2");
        QTest::newRow("numeric test") << "PruebasNumericas" << ""
                                      << names("grGrid1 grGrid2 txtPenaliza txtTiempo txtejercicios cmdIniciar "
                                               "cmdPruebas cmdGrafica cmdSalir grGrid1");
        QTest::newRow("messages") << "EnvMensa" << ""
                                  << names("lstDisponibles cmdBotons_1 cmdBotons_2 lstEnviar txtMensaje cmdNuevo "
                                           "cmdEnviar cmdSalir lstDisponibles");
    }

    void tabFollowsTheScreen()
    {
        QFETCH(QString, screen);
        QFETCH(QString, choices);
        QFETCH(QStringList, round);
        QStringList reached;
        QTimer::singleShot(0, [&] {
            const ModalsEndedOnFailure ending;
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QApplication::setActiveWindow(dialog);
            if (auto* bar = dialog->findChild<BotonsBD*>())
                bar->cmdBotons[BotonsBD::Nuevo]->click();
            // What the screen asks for before its fields: a course, a lesson, a number.
            for (const QString& choice : choices.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                const QString name = choice.section(QLatin1Char('='), 0, 0);
                const QString value = choice.section(QLatin1Char('='), 1);
                if (auto* field = dialog->findChild<TxtBoxDB*>(name))
                    field->setText(value);
                else if (auto* list = dialog->findChild<CmbComboBD*>(name))
                    list->Find({{name == QLatin1String("cmbCursos") ? QStringLiteral("CURSO") : QStringLiteral("CODIGO"),
                                 value.toInt()}});
            }
            auto* first = dialog->findChild<QWidget*>(round.first());
            QVERIFY(first);
            (first->focusProxy() ? first->focusProxy() : first)->setFocus(Qt::TabFocusReason);
            QWidget* start = QApplication::focusWidget();
            reached << controlOf(start);
            // Round to the first stop, or up to a control that keeps Tab for itself.
            for (int i = 0; i < 80 && reached.size() < round.size(); ++i) {
                QWidget* here = QApplication::focusWidget();
                QTest::keyClick(here, Qt::Key_Tab);
                QWidget* next = QApplication::focusWidget();
                if (next == here)
                    break;
                if (controlOf(next) != reached.last())
                    reached << controlOf(next);
                if (next == start)
                    break;
            }
            dialog->QDialog::done(QDialog::Rejected);
        });
        ProgramScreens screens(nullptr, [] {});
        screens.open({screen, {{QStringLiteral("Curso"), 0}, {QStringLiteral("Leccion"), 0}, {QStringLiteral("Alumno"), 1}}, true});
        QCOMPARE(reached, round);
        QVERIFY(messages_->shown.isEmpty());
    }
};

QTEST_MAIN(TestTabOrder)
#include "test_tab_order.moc"
