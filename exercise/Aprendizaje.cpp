/*
 * Builds the exercise screen from aprendizajeSettings(), adding no behaviour here.
 */
#include "exercise/Aprendizaje.h"

Aprendizaje::Aprendizaje(QWidget* parent, MonotonicClock* clock)
    : ExerciseScreen(aprendizajeSettings(), parent, clock)
{
}
