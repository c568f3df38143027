#pragma once

// The steps of a key-diskette school day, done as the user does them: the drive choice answered,
// "Leer disco" on the login screen (the student's own file, or his among a class's), an exercise
// stored by the user of the session.
#include "ModalHelper.h"
#include "administration/DiscoLlave.h"
#include "administration/LoginDisplay.h"
#include "administration/TransferFileChoice.h"
#include "administration/Usuario.h"
#include "administration/Volumes.h"
#include "core/ProgramState.h"
#include "exercise/ResultSaving.h"
#include "localisation/MessagePresenter.h"

#include <QComboBox>
#include <QListWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

struct NoDisplay : LoginDisplay
{
    int cleared = 0;
    void clearLists() override { ++cleared; }
    void showSession(const QString&, const QString&, const QString&) override {}
};

// Answers boxes in the user's place and may change the world first (a volume mounted again).
struct ActingPresenter final : MessagePresenter
{
    std::function<int(const QString& text)> answer;
    QStringList shown;
    ActingPresenter() { MessagePresenter::install(this); }
    ~ActingPresenter() override { MessagePresenter::install(nullptr); }
    int show(const QString& text, int, const QString&) override
    {
        shown << text;
        return answer(text);
    }
};

inline void acceptDrive(bool* seen = nullptr)
{
    onModal<DiscoLlave>([seen](DiscoLlave* d) {
        if (seen)
            *seen = true;
        QTest::mouseClick(d->cmdAceptar, Qt::LeftButton);
    });
}

// Accepts the drive choice once per root given, choosing that root.
inline void chooseDrives(QStringList roots, int* asked)
{
    if (roots.isEmpty())
        return;
    onModal<DiscoLlave>([roots, asked](DiscoLlave* d) {
        ++*asked;
        VolumeList::select(d->Unitat, roots.first());
        chooseDrives(roots.mid(1), asked);
        QTest::mouseClick(d->cmdAceptar, Qt::LeftButton);
    });
}

// "Leer disco" on the login screen with the volume chosen; Cancelar when nobody logged in.
inline int loginFromDisk(LoginDisplay& display)
{
    Usuario screen;
    screen.setDisplay(&display);
    QTimer::singleShot(0, &screen, [&] {
        acceptDrive();
        screen.cmdDisco->click();
        if (screen.isVisible())
            screen.cmdCancelar->click();
    });
    return screen.Activar();
}

// The same with the volume at `root` chosen in the drive list.
inline int loginFromDiskAt(LoginDisplay& display, const QString& root)
{
    Usuario screen;
    screen.setDisplay(&display);
    QTimer::singleShot(0, &screen, [&] {
        onModal<DiscoLlave>([root](DiscoLlave* d) {
            VolumeList::select(d->Unitat, root);
            QTest::mouseClick(d->cmdAceptar, Qt::LeftButton);
        });
        screen.cmdDisco->click();
        if (screen.isVisible())
            screen.cmdCancelar->click();
    });
    return screen.Activar();
}

// The same as loginFromDisk on a stick several students share: his file chosen by the name the
// list shows, and his password typed.
inline int loginFromSharedStick(LoginDisplay& display, const QString& listed, const QString& password)
{
    onModal<TransferFileChoice>([listed, password](TransferFileChoice* choice) {
        for (int i = 0; i < choice->lstAlumnos->count(); ++i)
            if (choice->lstAlumnos->item(i)->text() == listed)
                choice->lstAlumnos->setCurrentRow(i);
        QTest::keyClicks(choice->txtClave, password);
        QTest::mouseClick(choice->cmdAceptar, Qt::LeftButton);
    });
    return loginFromDisk(display);
}

// An exercise of course 1, lesson 2 done by the user of the session, with one letter missed.
inline void doExercise(int exercise)
{
    ExerciseResult result;
    result.fecha = QDate(2026, 11, 20);
    result.Alumno = nAlumnoActual;
    result.Curso = 1;
    result.Leccion = 2;
    result.Ejercicio = exercise;
    result.Texto = QStringLiteral("asdf jklñ");
    result.tiempo = QStringLiteral("00:01:00");
    result.PPM = 90;
    result.PPM_NETAS = 88;
    tError letter;
    letter.Definicio(QStringLiteral("ñ"), 3, 1, 1, 0);
    letter.inc_error();
    result.letras = {letter};
    saveExerciseResult(*oCliente, result, nAlumnoActual);
}

