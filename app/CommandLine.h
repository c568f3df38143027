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
};

// What the arguments (without the program's name) ask for, before any application is made.
// Whatever the window's application leaves once it has taken Qt's options is unknown: the
// usage on standard error and the end with code 2.
CommandLineRequest ReadCommandLine(const QStringList& arguments);

// The language the settings name (IDIOMA of the user's settings, else the installed ones):
// 0 Spanish, 1 Catalan, 2 English; Spanish when they name none.
int SettingsLanguage();

// The usage in `idioma`, for a terminal, ending in a newline.
QString CommandLineUsage(int idioma);

// A message for a terminal: the catalogue's line breaks (carriage returns, as the message boxes
// take them) become newlines, so that no line is written over another or run into it.
QString ConsoleText(const QString& message);
