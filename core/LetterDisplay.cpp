#include "core/LetterDisplay.h"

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

QCollator letterCollator()
{
    return QCollator(programLocale());
}
