#pragma once

#include "admintests/RandomSource.h"
#include "support/ProgramFixture.h"
#include "localisation/MessagePresenter.h"

#include <QList>
#include <QTest>
#include <QWidget>
#include <QStringList>
#include <QString>

#include <functional>
#include <memory>

// Draws the queued values, then `fallback`.
class ScriptedRandom final : public RandomSource
{
public:
    ScriptedRandom() { RandomSource::install(this); }
    ~ScriptedRandom() override { RandomSource::install(nullptr); }
    double next() override { return values.isEmpty() ? fallback : values.takeFirst(); }

    QList<double> values;
    double fallback = 0.0;
};

// Records the boxes and runs `whileShown` while a box is open (once, not for a nested box).
class OpenBoxPresenter final : public MessagePresenter
{
public:
    OpenBoxPresenter() { MessagePresenter::install(this); }
    ~OpenBoxPresenter() override { MessagePresenter::install(nullptr); }
    int show(const QString& text, int, const QString&) override
    {
        shown.append(text);
        if (whileShown && !m_inside) {
            m_inside = true;
            auto action = std::move(whileShown);
            whileShown = nullptr;
            action(text);
            m_inside = false;
        }
        return 1;
    }

    QStringList shown;
    std::function<void(const QString&)> whileShown;

private:
    bool m_inside = false;
};

// Keys pressed into a box as the student presses them: "\r" Enter, "\b" Backspace, "\t" Tab,
// "\x1b" Escape, any other character typed as it stands.
inline void typeKeys(QWidget* box, const QString& keys)
{
    for (QChar c : keys) {
        switch (c.unicode()) {
        case '\r': QTest::keyClick(box, Qt::Key_Return); break;
        case '\b': QTest::keyClick(box, Qt::Key_Backspace); break;
        case '\t': QTest::keyClick(box, Qt::Key_Tab); break;
        case 0x1b: QTest::keyClick(box, Qt::Key_Escape); break;
        default: QTest::keyClicks(box, QString(c)); break;
        }
    }
}

// The program open for a data-entry test: the program fixture, its boxes recorded (and a step
// run while one is open) by `presenter_`, and the draws scripted by `random_`.
class DataEntryProgram : protected ProgramFixture
{
protected:
    void openDataEntryProgram()
    {
        openProgram({.recordMessages = false});
        presenter_ = std::make_unique<OpenBoxPresenter>();
        random_ = std::make_unique<ScriptedRandom>();
    }
    // After the test's screens are dropped.
    void closeDataEntryProgram()
    {
        random_.reset();
        presenter_.reset();
        closeProgram();
    }

    std::unique_ptr<OpenBoxPresenter> presenter_;
    std::unique_ptr<ScriptedRandom> random_;
};
