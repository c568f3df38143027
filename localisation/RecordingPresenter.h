#pragma once

#include "localisation/MessagePresenter.h"

#include <QList>

// Test double: installed while it lives, records every box instead of showing it and answers
// with the queued button codes (then with `fallbackAnswer`).
class RecordingPresenter final : public MessagePresenter
{
public:
    struct Shown
    {
        QString text;
        int style = 0;
        QString title;
        int buttonLanguage = -1; // -1: the running program's
    };

    RecordingPresenter() { MessagePresenter::install(this); }
    ~RecordingPresenter() override { MessagePresenter::install(nullptr); }
    RecordingPresenter(const RecordingPresenter&) = delete;
    RecordingPresenter& operator=(const RecordingPresenter&) = delete;

    int show(const QString& text, int style, const QString& title) override
    {
        shown.append({text, style, title});
        return answers.isEmpty() ? fallbackAnswer : answers.takeFirst();
    }
    int showWithButtonsIn(int language, const QString& text, int style, const QString& title) override
    {
        shown.append({text, style, title, language});
        return answers.isEmpty() ? fallbackAnswer : answers.takeFirst();
    }

    QList<Shown> shown;
    QList<int> answers;
    int fallbackAnswer = vbOK;
};
