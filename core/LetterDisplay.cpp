#include "core/LetterDisplay.h"

#include "core/ProgramState.h"
#include "localisation/CIdioma.h"

bool isSpaceHalf(const QString& stored)
{
    return stored == QLatin1String("_DRET") || stored == QLatin1String("_ESQ");
}

QString shownLetter(const QString& stored)
{
    // Blanks around a character are no part of it; a line end is a character of its own.
    const QString letter = stored.trimmed();
    if (letter.isEmpty())
        return stored.contains(QLatin1Char('\r')) || stored.contains(QLatin1Char('\n')) ? QStringLiteral("↵")
                                                                                      : stored;
    return isSpaceHalf(letter) ? letter : letter.toLower();
}

QLocale languageLocale(int idioma)
{
    switch (idioma) {
    case 1:
        return QLocale(QLocale::Catalan, QLocale::Spain);
    case 2:
        return QLocale(QLocale::English, QLocale::UnitedKingdom);
    default:
        return QLocale(QLocale::Spanish, QLocale::Spain);
    }
}

QCollator letterCollator()
{
    return QCollator(languageLocale(oIdioma ? oIdioma->Idioma() : 0));
}
