/*
 * Judges a finished attempt by speed first and error coefficient second, then turns that verdict
 * into what the start button does next.
 */
#include "exercise/PassRule.h"

PassVerdict passRule(double ppmBrutas, int nPPMMinim, double coeficient, double nCoefMaxim)
{
    // Narrowing both sides lets a coefficient of 2.3 that went through single precision still
    // equal a maximum of 2.3.
    const float gross = static_cast<float>(ppmBrutas);
    const float coefficient = static_cast<float>(coeficient);
    const float maximum = static_cast<float>(nCoefMaxim);

    PassVerdict v;
    v.lVelocitatOK = gross >= static_cast<float>(nPPMMinim);
    v.lSuperat = v.lVelocitatOK && (maximum == 0.0f || (maximum > 0.0f && coefficient <= maximum));
    return v;
}

NextStart nextStart(const PassVerdict& verdict, bool hasNextExercise)
{
    if (verdict.lSuperat)
        return hasNextExercise ? NextStart::NextExercise : NextStart::LessonFinished;
    return verdict.lVelocitatOK ? NextStart::RepeatCoefficient : NextStart::RepeatSpeed;
}
