#pragma once

#include "core/ExerciseLauncher.h"

#include <QList>

// Test double: installed while it lives, records every exercise screen that would be opened
// instead of showing it. Header-only: any test includes "support/RecordingExerciseOpener.h".
class RecordingExerciseOpener final : public ExerciseScreenOpener
{
public:
    RecordingExerciseOpener() { ExerciseScreenOpener::install(this); }
    ~RecordingExerciseOpener() override { ExerciseScreenOpener::install(nullptr); }
    RecordingExerciseOpener(const RecordingExerciseOpener&) = delete;
    RecordingExerciseOpener& operator=(const RecordingExerciseOpener&) = delete;

    void open(const ExerciseRequest& request) override { opened.append(request); }

    QList<ExerciseRequest> opened;
};
