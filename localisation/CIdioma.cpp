/*
 * Keeps the language and keyboard lists in step with the chosen language and routes messages to
 * the text of that language. setIdioma has to run first, as it builds the keyboard object and
 * fills both lists; setTECLADO then passes the keyboard number on to that object. Spanish messages
 * use the caller's text, while Catalan and English ones go through showCatalogued, and all end in
 * the same plain message box.
 */
#include "localisation/CIdioma.h"

#include "keyboard/KeyboardLayoutTable.h"
#include "localisation/MessageCatalogue.h"

#include <stdexcept>

namespace {

constexpr int languageCount = 3;
const char* const languageNames[languageCount] = {"Español", "Català", "English"};

} // namespace

CIdioma::CIdioma() = default;
CIdioma::~CIdioma() = default;

void CIdioma::setIdioma(int nIdioma)
{
    // A language this library has no texts for would leave every screen blank and every
    // message unshown; such a value (e.g. a mistyped settings file) means Spanish.
    if (nIdioma < 0 || nIdioma > 2)
        nIdioma = 0;

    // The new object starts at keyboard 0 while m_teclado keeps its number, so setTECLADO has to
    // be called again after a change of language.
    m_teclat = std::make_unique<KeyboardLayoutTable>();
    m_totalTeclados = m_teclat->Num_Teclats();
    // Without this a second call would append the names again after the old ones.
    m_nomsTeclats.clear();
    // The bound is inclusive: 48 keyboards give 49 names, the last one empty because the table
    // answers an index equal to its count with an empty string.
    for (int i = 0; i <= m_totalTeclados; ++i)
        m_nomsTeclats.append(m_teclat->Nom_Teclat(i));

    m_totalIdiomes = languageCount;
    for (int i = 0; i < languageCount; ++i)
        m_nomsIdiomes[std::size_t(i)] = QString::fromUtf8(languageNames[i]);

    TextObject::setIdioma(nIdioma);
    setTextObjectsIdioma(nIdioma);
}

void CIdioma::setTECLADO(int nTeclado)
{
    m_teclado = nTeclado;
    if (!m_teclat)
        throw std::logic_error("CIdioma::setTECLADO before any language was set");
    m_teclat->setTeclat(nTeclado);
}

QString CIdioma::Nom_Idioma(int nIdioma) const
{
    if (nIdioma < 1 || nIdioma > int(m_nomsIdiomes.size()))
        throw std::out_of_range("CIdioma::Nom_Idioma: language number outside 1 to 30");
    // Numbers start at 1 and slots at 0: language 1 is slot 0, "Español", and slots 3 to 29 are
    // never filled.
    return m_nomsIdiomes[std::size_t(nIdioma - 1)];
}

int CIdioma::Codi_Idioma(const QString& cIdioma) const
{
    // " català " becomes "CATALÀ" and answers 2. These numbers are one above those of Idioma(),
    // where Catalan is 1.
    const QString wanted = cIdioma.toUpper().trimmed();
    for (int i = 1; i <= m_totalIdiomes; ++i) {
        if (m_nomsIdiomes[std::size_t(i - 1)].toUpper() == wanted)
            return i;
    }
    return 0;
}

QString CIdioma::Nom_Teclat(int nIndex) const
{
    if (nIndex < 0 || nIndex >= m_nomsTeclats.size())
        throw std::out_of_range("CIdioma::Nom_Teclat: keyboard index outside the list");
    return m_nomsTeclats.at(nIndex);
}

QString CIdioma::Traduccio(const QString& cOriginal, const QString& cTexteTrad) const
{
    return Idioma() == 0 ? cOriginal : cTexteTrad;
}

int CIdioma::MessageBox(const QString& cOriginal, int nIcono, QString& cCaption, int nCodiTrad,
                        const QString& cArgOpcional_1, const QString& cArgOpcional_2,
                        const QString& cArgOpcional_3)
{
    switch (Idioma()) {
    case 0:
        // The inserts are not used here, so cOriginal must arrive with its values already in
        // place.
        return MsgBox(cOriginal, nIcono, cCaption);
    case 1:
        return MsgBox_Catala(nCodiTrad, nIcono, cCaption, cArgOpcional_1, cArgOpcional_2,
                             cArgOpcional_3);
    case 2:
        return MsgBox_Angles(nCodiTrad, nIcono, cCaption, cArgOpcional_1, cArgOpcional_2,
                             cArgOpcional_3);
    default:
        // 0 is none of the button codes, which run from 1 to 7; no box is shown.
        return 0;
    }
}

int CIdioma::MessageBox(const QString& cOriginal, int nIcono, const QString& cCaption,
                        int nCodiTrad, const QString& cArgOpcional_1,
                        const QString& cArgOpcional_2, const QString& cArgOpcional_3)
{
    // The named copy is a non-const variable, which selects the other overload; passing cCaption
    // itself would make this one call itself without end. A title written back stays in the copy.
    QString caption = cCaption;
    return MessageBox(cOriginal, nIcono, caption, nCodiTrad, cArgOpcional_1, cArgOpcional_2,
                      cArgOpcional_3);
}

int CIdioma::MsgBox_Catala(int nCodiTrad, int nIcono, QString& cCaption,
                           const QString& cOpcional_1, const QString&, const QString&)
{
    return showCatalogued(1, nCodiTrad, nIcono, cCaption, cOpcional_1);
}

int CIdioma::MsgBox_Angles(int nCodiTrad, int nIcono, QString& cCaption,
                           const QString& cOpcional_1, const QString&, const QString&)
{
    // Of the three inserts only the first is passed on, as in the Catalan version.
    return showCatalogued(2, nCodiTrad, nIcono, cCaption, cOpcional_1);
}

int CIdioma::showCatalogued(int catalogueLanguage, int nCodiTrad, int nIcono, QString& cCaption,
                            const QString& cOpcional_1)
{
    // The database name follows the object's own language, as the shared text does.
    const QString nomMdb = Nom_MDB();
    QString text;
    if (const CatalogueMessage* message = findCatalogueMessage(nCodiTrad)) {
        const bool catalan = catalogueLanguage == 1;
        text = expandCatalogueText(catalan ? message->catalan : message->english, cOpcional_1,
                                   nomMdb);
        const char* title = catalan ? message->titleCatalan : message->titleEnglish;
        // A title of "{1}" with the insert "Disco" makes the caption "Disco". The text is expanded
        // before this assignment, so it is unaffected even if the insert and the caption are the
        // same variable.
        if (*title != '\0')
            cCaption = expandCatalogueText(title, cOpcional_1, nomMdb);
    }
    return MsgBox(text, nIcono, cCaption);
}
