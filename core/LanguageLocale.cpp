#include "core/LanguageLocale.h"

#include "core/ProgramState.h"
#include "localisation/CIdioma.h"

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

QLocale programLocale()
{
    return languageLocale(oIdioma ? oIdioma->Idioma() : 0);
}
