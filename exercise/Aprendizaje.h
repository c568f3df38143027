#pragma once

#include "exercise/ExerciseScreen.h"

// The learning-course screen: the exercise screen with the on-screen keyboard showing the key
// and finger of every character due, the model text converted for the keyboard layout, and no
// screen at all for a lesson without exercises.
class Aprendizaje : public ExerciseScreen
{
    Q_OBJECT

public:
    explicit Aprendizaje(QWidget* parent = nullptr, MonotonicClock* clock = nullptr);
};
