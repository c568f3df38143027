#pragma once

#include "core/LockKeys.h"

// Caps Lock as the test sets it.
class LockKeysDouble final : public LockKeys
{
public:
    bool caps = false;
    bool capsLock() const override { return caps; }
    bool numLock() const override { return false; }
    bool scrollLock() const override { return false; }
};

#include "admintests/RandomSource.h"
#include "localisation/MessagePresenter.h"

#include <QList>
#include <QStringList>
#include <QString>

#include <functional>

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
