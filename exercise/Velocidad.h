#pragma once

#include "exercise/ExerciseScreen.h"

// The speed-course screen: the exercise screen with the speed course's settings (no on-screen
// keyboard, a minimum gross speed, the advice on pace).
class Velocidad : public ExerciseScreen
{
    Q_OBJECT

public:
    explicit Velocidad(QWidget* parent = nullptr, MonotonicClock* clock = nullptr);
};
