#pragma once

// Drives a maintenance screen as a user would, from a line of steps, on the fixture database
// (courses 1, 2, 5; lessons 1/1, 1/2, 5/1; exercises 1/1/1, 1/1/2, 1/2/1, 5/1/1; class 1 with
// two students). Every message box is recorded and answered from the queued answers.
//
// Steps, separated by "|":
//   N B E A        the edit bar's buttons (E is Editar/Cancelar)
//   alt+A          the Actualizar shortcut, typed where the focus is
//   first prev next last   the navigator
//   fN=text        the focus into field N, its text replaced by typing
//   tab            Tab from the focused control (leaves a field)
//   course=K       the course list's entry of course K (0: none); lesson=K likewise
//   yes no         the answer to the next question
#include "db/Cliente.h"
#include "core/ProgramState.h"
#include "support/FixtureDatabase.h"
#include "localisation/CIdioma.h"
#include "localisation/RecordingPresenter.h"
#include "widgets/Botonera.h"
#include "widgets/BotonsBD.h"
#include "widgets/CmbComboBD.h"
#include "widgets/CmdSalir.h"
#include "widgets/MaintenanceScreen.h"
#include "widgets/TxtBoxDB.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>

struct ContentFixture
{
    QTemporaryDir dir;
    QString path;
    Cliente cliente;
    CIdioma idioma;
    RecordingPresenter messages;

    explicit ContentFixture(int language = 0)
    {
        ResetProgramState();
        path = dir.filePath(QStringLiteral("Pulsoria.MDB"));
        FixtureDatabase::createFixtureDatabase(path);
        cliente.Iniciar();
        cliente.ObrirBD(path);
        idioma.setIdioma(language);
        oCliente = &cliente;
        oIdioma = &idioma;
        cRutaBD = path;
        lProfesor = true;
        nAlumnoActual = 0;
    }
    ~ContentFixture() { ResetProgramState(); }

    int exec(const QString& sql, const QVariantList& values = {}) { return cliente.Execute(sql, values); }

    // Any statement (a trigger that makes a write fail), on a connection of its own.
    void raw(const QString& sql)
    {
        const QString name = QStringLiteral("raw");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery query(db);
            QVERIFY2(query.exec(sql), qPrintable(query.lastError().text()));
        }
        QSqlDatabase::removeDatabase(name);
    }

    // The rows of a query, each as its values joined by "/", the rows joined by ";".
    QString rows(const QString& sql, const QVariantList& values = {})
    {
        Recordset rs = cliente.ObrirRecordset(sql, values);
        QStringList out;
        for (; !rs.Eof(); rs.MoveNext()) {
            QStringList row;
            for (int i = 0; i < rs.FieldCount(); ++i)
                row << rs.Fields(i).toString();
            out << row.join(QLatin1Char('/'));
        }
        return out.join(QLatin1Char(';'));
    }

    // The first line of every message shown, in order, joined by "|".
    QString shown() const
    {
        QStringList out;
        for (const auto& m : messages.shown)
            out << m.text.section(QLatin1Char('\r'), 0, 0).trimmed();
        return out.join(QLatin1Char('|'));
    }
};

// Runs `actions` once the screen's modal loop has started, with the screen as the active
// window so that focus moves (and the fields' leave handlers) happen.
inline void whenShown(const std::function<void()>& actions)
{
    QTimer::singleShot(0, [actions] {
        if (QWidget* modal = QApplication::activeModalWidget())
            QApplication::setActiveWindow(modal);
        actions();
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
}

// Key presses of a text, accented letters included.
inline void typeText(QWidget* widget, const QString& text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

inline void selectIn(CmbComboBD* list, const QString& keyField, int key)
{
    QVERIFY2(list, "the screen has no such list");
    list->Find({{keyField, key}});
}

// `extra` takes the steps of a screen's own controls and says whether it knew the step.
inline void runSteps(MaintenanceScreen& screen, ContentFixture& db, const QString& steps,
                     CmbComboBD* courses = nullptr, CmbComboBD* lessons = nullptr,
                     const std::function<bool(const QString&)>& extra = {})
{
    const QStringList list = steps.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    for (const QString& raw : list) {
        const QString& step = raw;
        const QString value = step.section(QLatin1Char('='), 1);
        static const QHash<QString, int> bar{{QStringLiteral("N"), BotonsBD::Nuevo},
                                             {QStringLiteral("B"), BotonsBD::Borrar},
                                             {QStringLiteral("E"), BotonsBD::Editar},
                                             {QStringLiteral("A"), BotonsBD::Actualizar}};
        static const QHash<QString, int> nav{{QStringLiteral("first"), Botonera::Inicio},
                                             {QStringLiteral("prev"), Botonera::Anterior},
                                             {QStringLiteral("next"), Botonera::Siguiente},
                                             {QStringLiteral("last"), Botonera::Fin}};
        if (extra && extra(step)) {
        } else if (bar.contains(step)) {
            QTest::mouseClick(screen.BotonsBD->cmdBotons[bar[step]], Qt::LeftButton);
        } else if (nav.contains(step)) {
            QTest::mouseClick(screen.Botonera->cmdBotons[nav[step]], Qt::LeftButton);
        } else if (step == QStringLiteral("alt+A")) {
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &screen;
            QTest::keyClick(target, Qt::Key_A, Qt::AltModifier);
            // A button's shortcut clicks it a moment later, as a user sees it pressed.
            QTest::qWait(250);
        } else if (step == QStringLiteral("tab")) {
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &screen;
            QTest::keyClick(target, Qt::Key_Tab);
        } else if (step == QStringLiteral("yes") || step == QStringLiteral("no")) {
            db.messages.answers << (step == QStringLiteral("yes") ? vbYes : vbNo);
        } else if (step.startsWith(QStringLiteral("course="))) {
            selectIn(courses, QStringLiteral("CURSO"), value.toInt());
        } else if (step.startsWith(QStringLiteral("lesson="))) {
            selectIn(lessons, QStringLiteral("CODIGO"), value.toInt());
        } else if (step.startsWith(QLatin1Char('f'))) {
            TxtBoxDB* field = screen.txtFields.at(step.mid(1).section(QLatin1Char('='), 0, 0).toInt());
            field->Text1->setFocus(Qt::MouseFocusReason);
            // The screen may send the focus elsewhere (no course chosen yet): type only here.
            if (QApplication::focusWidget() == field->Text1) {
                field->Text1->clear();
                typeText(field->Text1, value);
            }
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }
    }
}

// The texts of fields 1 to n joined by "|".
inline QString fieldTexts(MaintenanceScreen& screen, int n)
{
    QStringList out;
    for (int i = 1; i <= n; ++i)
        out << screen.txtFields.at(i)->Text();
    return out.join(QLatin1Char('|'));
}

inline bool editing(MaintenanceScreen& screen)
{
    return screen.BotonsBD->cmdBotons[BotonsBD::Actualizar]->isEnabled();
}

// Presses the print button and reports the title of the modal screen it opened (closed at once)
// and, when that screen has a course list, the course shown in it.
inline QString printButtonOpens(MaintenanceScreen& screen, QString* course = nullptr)
{
    QString title;
    QTimer::singleShot(0, [&] {
        QWidget* opened = QApplication::activeModalWidget();
        if (!opened || opened == &screen)
            return;
        title = opened->windowTitle();
        if (course)
            if (auto* list = opened->findChild<QComboBox*>(QStringLiteral("cmbCursos")))
                *course = list->currentText();
        opened->close();
    });
    QTest::mouseClick(screen.cmdImprimir, Qt::LeftButton);
    return title;
}
