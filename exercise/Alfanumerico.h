#pragma once

#include "exercise/ExerciseScreen.h"

class QLabel;

// The alphanumeric-course screen: the exercise screen typed on the numeric keypad, which must
// be on before a run; the on-screen keyboard shows the keypad, Enter serves for a blank of the
// model, a calculator display shows what was typed right since it was last emptied, and a run
// passes only at the exercise's minimum gross speed.
class Alfanumerico : public ExerciseScreen
{
    Q_OBJECT

public:
    explicit Alfanumerico(QWidget* parent = nullptr, MonotonicClock* clock = nullptr);

    QLabel* lbCalculadora = nullptr;  // under Label2[0] "CALCULADORA:"

protected:
    void startPressed() override;
    void keyJudged(const KeystrokeResult& result) override;
    void adjustScoring(ScoringOptions& options) const override;
};
