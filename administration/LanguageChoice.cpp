/*
 * Stores the chosen language number as text in the user's settings and supplies the two notices,
 * one in the chosen language, one in the running one.
 */
#include "administration/LanguageChoice.h"

#include "db/SettingsFile.h"
#include "localisation/OwnMessages.h"

namespace LanguageChoice {

QString NotStoredNotice()
{
    return MsgText(Msg::LanguageNotStored);
}

QString Notice(int idioma)
{
    return MsgTextIn(idioma, Msg::LanguageChosenNotice);
}

bool Store(int idioma)
{
    return SettingsFile::WriteUser(QLatin1String(SettingsFile::Properties), QStringLiteral("IDIOMA"),
                                   QString::number(idioma));
}

} // namespace LanguageChoice
