#pragma once

#include <QString>

#include <functional>

class QWidget;

// The follow-up chart screens the valuation's buttons open live above this folder
// (statistics/). They are opened by class name with the valuation's student, course and
// lesson; the program's shell installs how. A button whose screen is unknown stays disabled.
struct FollowUpChartRequest
{
    QString screen;
    int alumno = 0;
    int curso = 0;
    int leccion = 0;
    QWidget* parent = nullptr;
};

namespace FollowUpChartOpener {

using Exists = std::function<bool(const QString& screen)>;
using Opener = std::function<void(const FollowUpChartRequest& request)>;

// Installs both (empty functions remove them; tests install fakes).
void install(Exists exists, Opener opener);
bool exists(const QString& screen);
// Opens the screen modally and returns once it is closed; nothing for an unknown screen.
void open(const FollowUpChartRequest& request);

} // namespace FollowUpChartOpener
