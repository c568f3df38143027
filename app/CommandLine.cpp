#include "app/CommandLine.h"

#include "db/SettingsFile.h"
#include "localisation/OwnMessages.h"

#include <initializer_list>

namespace {

enum class Takes
{
    Nothing,
    // The next argument, whatever it is; at the end, the option alone.
    Next,
    // The next argument when there is one; at the end the option is left.
    NextIfAny,
    // Its value after "=" in the same argument.
    Joined,
};

struct QtOption
{
    const char* name; // with one dash
    Takes takes;
};

// Qt takes its options in passes, each over what the one before left, in this order: the core
// application's, the platform's choice and its window options, the X11 platform's own, the
// graphical application's, the widgets'.
using Pass = std::initializer_list<QtOption>;
constexpr Pass corePass{{"-qmljsdebugger=", Takes::Joined}, {"-qmljsdebugger", Takes::NextIfAny}};
constexpr Pass platformPass{{"-platformpluginpath", Takes::Next}, {"-platform", Takes::Next},
                            {"-platformtheme", Takes::Next},      {"-qwindowgeometry", Takes::Next},
                            {"-qwindowtitle", Takes::Next},       {"-qwindowicon", Takes::Next},
                            {"-geometry", Takes::Next},           {"-title", Takes::Next},
                            {"-icon", Takes::Next}};
constexpr Pass x11Pass{{"-display", Takes::NextIfAny}, {"-name", Takes::NextIfAny},
                       {"-visual", Takes::NextIfAny},  {"-nograb", Takes::Nothing},
                       {"-dograb", Takes::Nothing}};
constexpr Pass guiPass{{"-plugin", Takes::Next},         {"-reverse", Takes::Nothing},
                       {"-session", Takes::NextIfAny},   {"-testability", Takes::Nothing},
                       {"-style=", Takes::Joined},       {"-style", Takes::NextIfAny}};
constexpr Pass widgetsPass{{"-qdevel", Takes::Nothing},        {"-qdebug", Takes::Nothing},
                           {"-stylesheet=", Takes::Joined},    {"-stylesheet", Takes::NextIfAny},
                           {"-widgetcount", Takes::Nothing}};

// The option an argument names, if it is one of the pass: "--x" stands for "-x".
const QtOption* optionOf(const QString& argument, const Pass& pass)
{
    const QString name = argument.startsWith(QLatin1String("--")) ? argument.mid(1) : argument;
    for (const QtOption& option : pass) {
        const QLatin1String optionName(option.name);
        if (option.takes == Takes::Joined ? name.startsWith(optionName) : name == optionName)
            return &option;
    }
    return nullptr;
}

QStringList leftByPass(const QStringList& arguments, const Pass& pass)
{
    QStringList left;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QtOption* option = optionOf(arguments[i], pass);
        if (!option || (option->takes == Takes::NextIfAny && i + 1 == arguments.size()))
            left << arguments[i];
        else if (option->takes == Takes::Next || option->takes == Takes::NextIfAny)
            ++i;
    }
    return left;
}

} // namespace

CommandLineRequest ReadCommandLine(const QStringList& arguments)
{
    for (const QString& argument : arguments)
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h"))
            return CommandLineRequest::Usage;
    for (const QString& argument : arguments)
        if (argument.startsWith(QLatin1String("--server-")))
            return CommandLineRequest::ServerJob;
    return ArgumentsLeftByQt(arguments).isEmpty() ? CommandLineRequest::Window : CommandLineRequest::Unknown;
}

QStringList ArgumentsLeftByQt(const QStringList& arguments)
{
    QStringList left = arguments;
    for (const Pass& pass : {corePass, platformPass, x11Pass, guiPass, widgetsPass})
        left = leftByPass(left, pass);
    return left;
}

int SettingsLanguage()
{
    bool ok = false;
    const int idioma = SettingsFile::ReadProperty(QStringLiteral("IDIOMA")).trimmed().toInt(&ok);
    return ok ? idioma : 0;
}

QString CommandLineUsage(int idioma)
{
    return ConsoleText(MsgTextIn(idioma, Msg::CommandLineUsage)) + QLatin1Char('\n');
}

QString ConsoleText(const QString& message)
{
    QString text = message;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}
