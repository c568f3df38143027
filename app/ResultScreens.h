#pragma once

// Installs the result screens of an exercise (error analysis, lesson valuation, the lesson's
// evolution charts) as the opener the exercise screens' result buttons go through
// (exercise/ResultScreenOpener.h), and the follow-up charts the valuation's chart buttons open
// (analysis/FollowUpChartOpener.h). The main window does it when it is built.
void installProgramResultScreens();
