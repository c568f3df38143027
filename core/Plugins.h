#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// The rarely used parts of the program live in plug-ins that are loaded when one of their
// screens first needs them, so that starting the program loads none of their libraries:
// charts (Qt Charts), sound (Qt Multimedia), the program update's FTP client (libcurl), the
// previous version's Access reader (libmdb, run in a helper program beside it), the
// word-processor documents (libodfgen).
// A plug-in is the file "libpulsoria-<name>.so", looked for beside the program, in the plug-in
// folder of an installation (lib/<multiarch>/pulsoria/plugins), and in the build folder's
// plugins/ when the program runs from its build folder. Its instance implements the part's
// interface, declared in the folder that uses it.
namespace Plugins {

// The plug-in's instance, loaded at the first call; nullptr when it is not installed or cannot
// be loaded (why goes to standard error).
QObject* instance(const char* name);

template <class Interface>
Interface* load(const char* name)
{
    return qobject_cast<Interface*>(instance(name));
}

// The folders looked in, in order.
QStringList folders();

// The parts a plug-in brings.
enum class Part { Charts, Sound, Update, PreviousVersion, WordDocument };

// Says, in the user's language, that the part is not installed and what to do.
QString NotInstalledText(Part part);

// That text in a message box with the given title.
void ShowNotInstalled(Part part, const QString& title);

// For tests: a plug-in taken for not installed (hidden) or found again.
void setHidden(const char* name, bool hidden);

} // namespace Plugins
