/*
 * Rewrites a text one character at a time through the layout's tables, after a single query has
 * settled whether the letter table applies to the whole text. The shorter overload supplies the
 * program-wide client and the current language's layout.
 */
#include "core/TextConversion.h"

#include "db/Cliente.h"
#include "core/ProgramState.h"
#include "localisation/CIdioma.h"
#include "keyboard/KeyboardLayoutTable.h"

namespace {

bool lettersConverted(Cliente& cliente, int keyboard, int course, int lesson, int exercise)
{
    if (course < 1 || lesson < 1 || exercise < 1)
        return false;
    Recordset rs = cliente.ObrirRecordset(
        QStringLiteral("SELECT EJERCICIO FROM CONVEJER "
                       "WHERE TECLADO=? AND CURSO=? AND LECCION=? AND EJERCICIO=?"),
        {keyboard, course, lesson, exercise});
    return rs.RecordCount() > 0;
}

} // namespace

QString Convertir_Texte(Cliente& cliente, const KeyboardLayoutTable& keyboard, const QString& text,
                        int course, int lesson, int exercise)
{
    const bool convertLetters =
        lettersConverted(cliente, keyboard.Teclat(), course, lesson, exercise);
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        QString converted = keyboard.Susbtitucio_Accents(QString(c));
        // The letter table is given what the accent table returned, not the original character, so
        // the order of the two steps matters.
        if (convertLetters)
            converted = keyboard.Substitucio_Lletra(converted);
        result += converted;
    }
    return result;
}

QString Convertir_Texte(const QString& text, int course, int lesson, int exercise)
{
    // Both globals are dereferenced here, so they must be set before this overload is called.
    return Convertir_Texte(*oCliente, *oIdioma->Teclat(), text, course, lesson, exercise);
}
