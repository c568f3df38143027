#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QWidget;

// What a follow-up screen asks of a screen it opens: its class name, the public values set
// before Activar (in the order they are set), the buttons disabled and the boxes ticked before
// Activar, and the parent window.
struct FollowUpRequest
{
    QString screen;
    QList<QPair<QString, QVariant>> values;
    QStringList disabledButtons;
    QStringList tickedBoxes;
    QWidget* parent = nullptr;

    // A value by name; an invalid QVariant when it was not set.
    QVariant value(const QString& name) const;
};

// The screens the follow-up screens open one another with (the grids, their charts, the error
// statistics), by class name. This folder's screens are known from the start; a screen built
// later registers here (its button stays disabled until then). Tests install fakes.
namespace FollowUpScreens {

using Opener = std::function<void(const FollowUpRequest&)>;

bool exists(const QString& screen);
// Opens the screen modally; returns when it has closed. Does nothing for an unknown screen.
void open(const FollowUpRequest& request);
// Registers (or replaces) a screen; an empty opener removes it.
void install(const QString& screen, Opener opener);
// Back to this folder's own screens only.
void restoreDefaults();

} // namespace FollowUpScreens
