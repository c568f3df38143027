#pragma once

#include <QString>

// The keyboard object (the library's `Teclat`, reached as `CIdioma::Teclat()`): the table of 48
// national keyboards and, for the current one, how it differs from the Spanish reference
// keyboard (which key types a character, the label of a key, row/hand/finger of a character, how
// a model text is rewritten). Not to be confused with the on-screen keyboard widget
// (exercise/OnScreenKeyboard.h), which draws keys with the answers of this table.
//
// The property `Teclat` (the current keyboard) reads through `Teclat()` and is written through
// `setTeclat()`.
class KeyboardLayoutTable
{
public:
    KeyboardLayoutTable();

    int Num_Teclats() const;
    // Name / Windows layout id of table entry nIndex (0..50; 48..50 are empty). Outside that
    // range: the empty string.
    QString Nom_Teclat(int nIndex) const;
    QString Index_Windows_Teclat(int nIndex) const;
    // Trims and upper-cases cNomTeclat in place, then returns the keyboard of that name (1..47),
    // or 0 when none has it.
    int Codi_Teclat(QString& cNomTeclat) const;

    int Teclat() const;
    void setTeclat(int nNewTeclat);

    // Keyboard whose layout id is the active layout's (see ActiveLayout.h), 0 when none.
    int Teclat_Windows() const;

    // The mapping operations answer for the current keyboard: keyboard 0 gives back the caller's
    // value, keyboards 1..47 their rule set's answer (else the caller's value, an empty
    // argument included), any other number 0 / "" / the character unchanged.
    int Lletra(const QString& cLletra, int nCodiLletra) const;
    // The label in capitals, one character at a time ("ß" stays "ß").
    QString Dibuix_Tecla(int nCodiLletra, const QString& cLletra) const;
    bool Visible_Major() const;
    bool Visible_CTRencada() const;
    int Fila(const QString& cLletra, int nFila) const;
    int Ma(const QString& cLletra, int nMa) const;
    int Dit(const QString& cLletra, int nDit) const;
    QString Susbtitucio_Accents(const QString& cLletra) const;
    QString Substitucio_Lletra(const QString& cLletra) const;

private:
    int m_teclat = 0;
};
