#pragma once

#include <QString>
#include <QStringList>

// The program's command line, as the manual page's synopsis gives it:
//   pulsoria                                    the window (Qt's own options, such as -platform
//                                               or -session, are taken by the application)
//   pulsoria --server-setup [--replace]         }
//   pulsoria --server-import FILE [--replace]   } app/ServerCommands.h, without a window
//   pulsoria --help                             the usage, then the end
enum class CommandLineRequest
{
    Window,
    ServerJob, // an argument starting with --server-, known or not
    Usage,     // --help or -h, with anything else
    Unknown,   // for the window, an argument that is not one of Qt's own options
};

// What the arguments (without the program's name) ask for, read before any application is made,
// so that a mistyped option is told on a terminal without a display as with one: the usage on
// standard error and the end with code 2. The window's application checks again what it leaves
// (an option of another platform than the one that came up).
CommandLineRequest ReadCommandLine(const QStringList& arguments);

// What the window's application leaves of the arguments once it has taken Qt's own options with
// their values, by Qt's rules: the options of QCoreApplication, QGuiApplication, QApplication and
// of the platforms of a Linux desktop (X11's among them, whichever platform comes up), with one
// or two leading dashes.
QStringList ArgumentsLeftByQt(const QStringList& arguments);

// The language the settings name (IDIOMA of the user's settings, else the installed ones):
// 0 Spanish, 1 Catalan, 2 English; Spanish when they name none.
int SettingsLanguage();

// The usage in `idioma`, for a terminal, ending in a newline.
QString CommandLineUsage(int idioma);

// A message for a terminal: the catalogue's line breaks (carriage returns, as the message boxes
// take them) become newlines, so that no line is written over another or run into it.
QString ConsoleText(const QString& message);
