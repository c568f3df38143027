#pragma once

#include "exercise/tDef.h"
#include "exercise/tError.h"

#include <QList>
#include <QString>

#include <array>

class Finestra_Resultats;

// What an exercise screen hands to the error analysis of its last attempt (finished, stopped or
// out of time): the exercise, both texts, the captions of the data labels as the exercise
// screen composes them, and that attempt's error totals.
struct ErrorAnalysisInput
{
    int nCurso = 0;
    int nLeccion = 0;
    int nEjercicio = 0;
    QString cEjercicio_1;   // the model text
    QString cEjercicio_2;   // the typed text
    QString lbCurso;
    QString lbLeccion;
    QString lbAlumno;
    QString lbEjercicio;
    bool HiHaErrors = false;
    std::array<tDef_Ma, 2> mans{};   // left, right
    tDef_fila files;
    QList<tError> lletres;
    const ::Finestra_Resultats* oResultats = nullptr;
};
