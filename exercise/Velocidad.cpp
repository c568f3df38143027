/*
 * Supplies velocidadSettings() and leaves all behaviour to ExerciseScreen.
 */
#include "exercise/Velocidad.h"

Velocidad::Velocidad(QWidget* parent, MonotonicClock* clock)
    : ExerciseScreen(velocidadSettings(), parent, clock)
{
}
