#include "core/KeyHandling.h"

#include "core/LockKeys.h"
#include "core/ProgramState.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <array>
#include <utility>

namespace {

using CodeRange = std::pair<int, int>;

template <std::size_t N>
bool inRanges(int code, const std::array<CodeRange, N>& ranges)
{
    for (const auto& [first, last] : ranges)
        if (code >= first && code <= last)
            return true;
    return false;
}

// Upper-case vowels with grave, acute, circumflex or diaeresis: À Á Â Ä È-Ï Ò Ó Ô Ö Ù-Ü.
constexpr std::array<CodeRange, 6> upperAccentedVowels{
    {{192, 194}, {196, 196}, {200, 207}, {210, 212}, {214, 214}, {217, 220}}};
// The same vowels in lower case.
constexpr std::array<CodeRange, 6> lowerAccentedVowels{
    {{224, 226}, {228, 228}, {232, 239}, {242, 244}, {246, 246}, {249, 252}}};

constexpr std::array<CodeRange, 3> errorCodes{{{0, 12}, {14, 26}, {28, 31}}};
constexpr std::array<int, 8> movementCodes{8, 33, 34, 36, 37, 38, 39, 40};

// The Qt key of a character, as a key press of it would report it.
int qtKeyOf(QChar c)
{
    switch (c.unicode()) {
    case 8: return Qt::Key_Backspace;
    case 9: return Qt::Key_Tab;
    case 10:
    case 13: return Qt::Key_Return;
    case 27: return Qt::Key_Escape;
    case 32: return Qt::Key_Space;
    default: return c.toUpper().unicode();
    }
}

} // namespace

bool Tecla_Error(int code)
{
    return inRanges(code, errorCodes);
}

bool Tecla_Moviment(int code)
{
    for (int movement : movementCodes)
        if (code == movement)
            return true;
    return false;
}

bool Tecla_Accent(int code)
{
    return code == 191 || inRanges(code, lowerAccentedVowels) || inRanges(code, upperAccentedVowels);
}

bool Tecla_Majuscula(int code)
{
    return (code >= 65 && code <= 90) || inRanges(code, upperAccentedVowels);
}

int Codi_Intro(int winXP)
{
    switch (winXP) {
    case 0: return 13;
    case 1: return 10;
    default: return 0;
    }
}

int Codi_Intro()
{
    return Codi_Intro(nWinXP);
}

bool Majuscules_Activades()
{
    return LockKeys::instance().capsLock();
}

void Premer_Tecla(const QString& text)
{
    if (text.isEmpty())
        return;
    QWidget* target = QApplication::focusWidget();
    if (!target)
        return;
    const QChar c = text.at(0);
    // Only the key-down, as the simulated press never had a key-up either.
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, qtKeyOf(c),
                                                      Qt::NoModifier, QString(c)));
}
