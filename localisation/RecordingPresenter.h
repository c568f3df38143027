#pragma once

#include "localisation/MessagePresenter.h"

#include <QList>

#include <functional>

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
        return record({text, style, title});
    }
    int showWithButtonsIn(int language, const QString& text, int style, const QString& title) override
    {
        return record({text, style, title, language});
    }

    QList<Shown> shown;
    // Called while each box would be open (what the screen shows behind it).
    std::function<void(const Shown&)> whileShown;
    QList<int> answers;
    int fallbackAnswer = vbOK;

private:
    int record(const Shown& box)
    {
        shown.append(box);
        if (whileShown)
            whileShown(box);
        return answers.isEmpty() ? fallbackAnswer : answers.takeFirst();
    }
};
