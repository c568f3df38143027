#pragma once

// The localisation object: the current language (0 Spanish, 1 Catalan, 2 English), the
// language and keyboard lists, the keyboard object, `Traduccio`, the numbered message box and
// the text objects of every screen.
//
// Generated from the text tables (TextClasses.h): the 60 text classes with one accessor per
// property, and the base `CIdiomaTexts` with the shared texts (`Aceptar`, `Cancelar`,
// `Imprimir`, `Salir`, `Version`, `Nom_MDB`, ...) and the text-object getters (`BarraMenu()`,
// `frmPrincipal()`, ... `BotonsBD()`, `Class_Finestra_Resultats()`).
#include "localisation/TextClasses.h"
#include "localisation/MessagePresenter.h"

#include <QString>
#include <QStringList>

#include <array>
#include <memory>

class KeyboardLayoutTable;

class CIdioma : public CIdiomaTexts
{
public:
    CIdioma();
    ~CIdioma() override;

    // Setting the language creates a fresh keyboard object (at its initial keyboard), copies
    // its keyboard names, fills the language list, creates the text objects on the first call
    // and gives them the language. A value outside 0 to 2 is taken as 0 (Spanish).
    int Idioma() const { return language(); }
    void setIdioma(int nIdioma) override;

    // The keyboard chosen last; set it after `setIdioma`. Throws std::logic_error (after
    // storing the value) when no language has been set yet, as there is no keyboard object.
    int TECLADO() const { return m_teclado; }
    void setTECLADO(int nTeclado);

    // The keyboard object of the current language; nullptr before the first `setIdioma`.
    // Replaced by each `setIdioma`, so do not keep it across a change of language.
    KeyboardLayoutTable* Teclat() const { return m_teclat.get(); }

    // Languages offered by the settings screen: 3 after the first `setIdioma`, 0 before.
    int Total_Idiomes() const { return m_totalIdiomes; }
    // Name of language 1 to 30 ("" past 3); throws std::out_of_range outside 1 to 30.
    QString Nom_Idioma(int nIdioma) const;
    // Number (1 to 3) of the language named `cIdioma` (blanks and letter case ignored), 0 when none.
    int Codi_Idioma(const QString& cIdioma) const;

    // Keyboard list copied at the last `setIdioma`: count, and the name of 0 to the count.
    // `Nom_Teclat` throws std::out_of_range outside that range or before any `setIdioma`.
    int Total_Teclados() const { return m_totalTeclados; }
    QString Nom_Teclat(int nIndex) const;

    // The Spanish text for Spanish, the translated text (even when empty) otherwise.
    QString Traduccio(const QString& cOriginal, const QString& cTexteTrad) const;

    // Shows a numbered message and returns the Windows button code. Spanish shows `cOriginal`;
    // Catalan and English show message `nCodiTrad` of the catalogue with `cArgOpcional_1` put
    // in its place. For the messages that carry their own title, the title shown is written
    // back into `cCaption` (pass a variable to receive it).
    int MessageBox(const QString& cOriginal, int nIcono, QString& cCaption, int nCodiTrad,
                   const QString& cArgOpcional_1 = QString(),
                   const QString& cArgOpcional_2 = QString(),
                   const QString& cArgOpcional_3 = QString());
    int MessageBox(const QString& cOriginal, int nIcono, const QString& cCaption, int nCodiTrad,
                   const QString& cArgOpcional_1 = QString(),
                   const QString& cArgOpcional_2 = QString(),
                   const QString& cArgOpcional_3 = QString());

    // The catalogue in one language, whatever the current language.
    int MsgBox_Catala(int nCodiTrad, int nIcono, QString& cCaption,
                      const QString& cOpcional_1 = QString(),
                      const QString& cOpcional_2 = QString(),
                      const QString& cOpcional_3 = QString());
    int MsgBox_Angles(int nCodiTrad, int nIcono, QString& cCaption,
                      const QString& cOpcional_1 = QString(),
                      const QString& cOpcional_2 = QString(),
                      const QString& cOpcional_3 = QString());

private:
    int showCatalogued(int catalogueLanguage, int nCodiTrad, int nIcono, QString& cCaption,
                       const QString& cOpcional_1);

    std::unique_ptr<KeyboardLayoutTable> m_teclat;
    int m_teclado = 0;
    QStringList m_nomsTeclats;
    int m_totalTeclados = 0;
    int m_totalIdiomes = 0;
    std::array<QString, 30> m_nomsIdiomes;
};
