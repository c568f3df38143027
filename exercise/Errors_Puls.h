#pragma once

#include "exercise/tDef.h"
#include "exercise/tError.h"
#include "keyboard/KeyboardLayoutTable.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The errors of one typing run, counted per key and classified by keyboard row, hand and
// finger. One record per key of the default chart (placed by the keyboard object for the
// current layout), plus the two halves of the space bar ("_DRET", "_ESQ") and the line end
// (carriage return). Keys are found without regard to letter case.
//
// Records are kept in the order they were added; a record that takes an error moves to the
// end, so the keys with errors come last, ordered by their most recent error.
class Errors_Puls
{
public:
    // Builds the table from the keyboard object. Call once, right after construction.
    void setTeclat(const KeyboardLayoutTable& oNewTeclat);

    // One error on the expected character `cLletra`. For an expected blank the error falls
    // on the half of the space bar opposite the hand of `cAnterior`, the model character
    // before it; a backspace or line feed falls on the line end. A character outside the
    // table gets a record of its own (placed by the keyboard object, else nowhere), so the
    // error still shows in the list of characters.
    void inc_error(const QString& cLletra, const QString& cAnterior);

    // Appends every record with errors, in the table's order.
    void Errors_lletra(QList<tError>& oColeccio) const;
    // Errors of hand `nMa` per finger (1 little … 5 thumb); the outputs are overwritten.
    void errors_ma(int nMa, int& nMenique, int& nAnular, int& nMedio, int& nIndice,
                   int& nPulgar) const;
    tDef_Ma errors_ma(int nMa) const;
    // Errors of keyboard row `nFila`.
    int Errors_fila(int nFila) const;
    tDef_fila errors_files() const;

    // Hand, row and finger of a key; all 0 and false when the key has no record or no hand.
    bool Obtenir_Pos_Lletra(const QString& cLletra, int& nMa, int& nFila, int& nDit) const;

    // Key names, in the table's order.
    QStringList Obtenir_lletres_fila(int nFila) const;
    QStringList Obtenir_lletres_Dit(int nDit, int nMa) const;
    QStringList Obtenir_lletres_Ma(int nMa) const;
    QStringList Obtenir_lletres() const;

private:
    struct Entry
    {
        QString key;  // the name without regard to case
        tError record;
    };

    void Afegir_Lletra(const QString& cLletra, int nFila, int nMa, int nDit, int nPes);
    int find(const QString& cLletra) const;
    QString spaceHalfAfter(const QString& cAnterior) const;
    template <typename Pred>
    QStringList names(Pred pred) const;

    std::vector<Entry> m_records;
    // A copy: the language object replaces its keyboard object at each change of language.
    std::optional<KeyboardLayoutTable> m_teclat;
};
