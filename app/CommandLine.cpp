#include "app/CommandLine.h"

#include "db/SettingsFile.h"
#include "localisation/OwnMessages.h"

CommandLineRequest ReadCommandLine(const QStringList& arguments)
{
    for (const QString& argument : arguments)
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h"))
            return CommandLineRequest::Usage;
    for (const QString& argument : arguments)
        if (argument.startsWith(QLatin1String("--server-")))
            return CommandLineRequest::ServerJob;
    return CommandLineRequest::Window;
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
