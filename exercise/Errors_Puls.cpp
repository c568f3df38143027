/*
 * Counts typing errors per key and sums them by row, hand and finger. setTeclat fills one list of
 * records, inc_error finds or adds the record of the expected character and raises its count, and
 * the query methods scan that same list. No totals are stored, so each query reflects the errors
 * counted so far. The order of the list carries meaning, since inc_error moves the record it
 * touches to the end.
 */
#include "exercise/Errors_Puls.h"

#include "exercise/DefaultKeyChart.h"
#include "keyboard/KeyboardLayoutTable.h"

namespace {

const QString carriageReturn = QString(QChar(13));

bool isBlank(const QString& text)
{
    for (QChar c : text)
        if (c != QLatin1Char(' '))
            return false;
    // Empty text also counts as blank, so inc_error treats an empty expected character as a space,
    // and spaceHalfAfter treats an empty previous one as no key at all.
    return true;
}

// A backspace or a line feed stands for the line end.
QString lineEndOrSelf(const QString& cLletra)
{
    if (!cLletra.isEmpty() && (cLletra.at(0).unicode() == 8 || cLletra.at(0).unicode() == 10))
        return carriageReturn;
    return cLletra;
}

QString keyOf(const QString& cLletra)
{
    return cLletra.toLower();
}

} // namespace

void Errors_Puls::setTeclat(const KeyboardLayoutTable& oNewTeclat)
{
    m_teclat = oNewTeclat;
    // Starting from an empty list also discards every count made before.
    m_records.clear();
    m_records.reserve(96);
    for (const KeyChartEntry& entry : defaultKeyChart()) {
        const QString lletra(entry.lletra);
        const int fila = oNewTeclat.Fila(lletra, entry.fila);
        const int ma = oNewTeclat.Ma(lletra, entry.ma);
        const int dit = oNewTeclat.Dit(lletra, entry.dit);
        Afegir_Lletra(lletra, fila, ma, dit, 0);
    }
    // The space bar has one record per hand, both in row 4 under finger 5, so its errors enter the
    // totals of the hand that should have pressed it.
    Afegir_Lletra(QString::fromUtf16(spaceRightHalf), 4, 2, 5, 0);
    Afegir_Lletra(QString::fromUtf16(spaceLeftHalf), 4, 1, 5, 0);
    Afegir_Lletra(carriageReturn, 3, 2, 1, 0);
}

void Errors_Puls::Afegir_Lletra(const QString& cLletra, int nFila, int nMa, int nDit, int nPes)
{
    Entry entry{keyOf(cLletra), {}};
    entry.record.Definicio(cLletra, nFila, nMa, nDit, nPes);
    m_records.push_back(std::move(entry));
}

// Returns the position of the first record with this key, or -1. A position holds only until the
// next inc_error, which reorders the list.
int Errors_Puls::find(const QString& cLletra) const
{
    const QString key = keyOf(cLletra);
    for (std::size_t i = 0; i < m_records.size(); ++i)
        if (m_records[i].key == key)
            return static_cast<int>(i);
    return -1;
}

QString Errors_Puls::spaceHalfAfter(const QString& cAnterior) const
{
    if (isBlank(cAnterior))
        return QString::fromUtf16(spaceLeftHalf);
    const int previous = find(lineEndOrSelf(cAnterior));
    // Hand 2 is the right one, so a previous key there gives the left half. A previous key of hand
    // 1, or one without a record, gives the right half.
    const bool rightHand = previous >= 0 && m_records[previous].record.Ma() == 2;
    return QString::fromUtf16(rightHand ? spaceLeftHalf : spaceRightHalf);
}

void Errors_Puls::inc_error(const QString& cLletra, const QString& cAnterior)
{
    const QString key = isBlank(cLletra) ? spaceHalfAfter(cAnterior) : lineEndOrSelf(cLletra);

    int index = find(key);
    if (index < 0) {
        // A key the chart does not know: the keyboard object may still place it.
        const int fila = m_teclat ? m_teclat->Fila(key, 0) : 0;
        const int ma = m_teclat ? m_teclat->Ma(key, 0) : 0;
        const int dit = m_teclat ? m_teclat->Dit(key, 0) : 0;
        Afegir_Lletra(key, fila, ma, dit, 0);
        index = static_cast<int>(m_records.size()) - 1;
    }
    // The record is moved out before erase closes the gap, then appended with its new count. With
    // records a, b, c, an error on a leaves b, c, a, and a following error on b leaves c, a, b.
    Entry entry = std::move(m_records[index]);
    m_records.erase(m_records.begin() + index);
    entry.record.inc_error();
    m_records.push_back(std::move(entry));
}

void Errors_Puls::Errors_lletra(QList<tError>& oColeccio) const
{
    for (const Entry& entry : m_records)
        if (entry.record.Total_Errors() > 0)
            oColeccio.append(entry.record);
}

void Errors_Puls::errors_ma(int nMa, int& nMenique, int& nAnular, int& nMedio, int& nIndice,
                            int& nPulgar) const
{
    const tDef_Ma totals = errors_ma(nMa);
    nMenique = totals.nMenique;
    nAnular = totals.nAnular;
    nMedio = totals.nMedio;
    nIndice = totals.nIndice;
    nPulgar = totals.nPulgar;
}

tDef_Ma Errors_Puls::errors_ma(int nMa) const
{
    tDef_Ma totals;
    // The slots follow the finger numbers, so finger 1 adds to nMenique at index 0 and finger 5 to
    // nPulgar at index 4.
    int* fingerSlots[] = {&totals.nMenique, &totals.nAnular, &totals.nMedio, &totals.nIndice,
                    &totals.nPulgar};
    for (const Entry& entry : m_records) {
        const tError& r = entry.record;
        // The range test keeps a record with finger 0, as an unplaced character has, from indexing
        // before the array. Its errors are missing from the finger totals but still appear in
        // Errors_lletra.
        if (r.Ma() == nMa && r.Dit() >= 1 && r.Dit() <= 5)
            *fingerSlots[r.Dit() - 1] += r.Total_Errors();
    }
    return totals;
}

int Errors_Puls::Errors_fila(int nFila) const
{
    int total = 0;
    for (const Entry& entry : m_records)
        if (entry.record.Fila() == nFila)
            total += entry.record.Total_Errors();
    return total;
}

tDef_fila Errors_Puls::errors_files() const
{
    // Only rows 1 to 4 are summed, so errors on keys placed in no row make the four figures add up
    // to less than the errors counted.
    return {Errors_fila(1), Errors_fila(2), Errors_fila(3), Errors_fila(4)};
}

bool Errors_Puls::Obtenir_Pos_Lletra(const QString& cLletra, int& nMa, int& nFila,
                                     int& nDit) const
{
    nMa = 0;
    nFila = 0;
    nDit = 0;
    // The name is looked up as given, apart from case; the blank and line-end replacements of
    // inc_error are not applied here.
    const int index = find(cLletra);
    if (index < 0)
        return false;
    const tError& r = m_records[index].record;
    nMa = r.Ma();
    nFila = r.Fila();
    nDit = r.Dit();
    // A record added for a character the keyboard does not place has hand 0, so being in the list
    // is not enough for true.
    return nMa > 0;
}

// Shared filter behind the name lists below. The names come in the current record order, so the
// same query can return them in another order after an error.
template <typename Pred>
QStringList Errors_Puls::names(Pred pred) const
{
    QStringList result;
    for (const Entry& entry : m_records)
        if (pred(entry.record))
            result.append(entry.record.Lletra());
    return result;
}

QStringList Errors_Puls::Obtenir_lletres_fila(int nFila) const
{
    return names([nFila](const tError& r) { return r.Fila() == nFila; });
}

QStringList Errors_Puls::Obtenir_lletres_Dit(int nDit, int nMa) const
{
    return names([nDit, nMa](const tError& r) { return r.Dit() == nDit && r.Ma() == nMa; });
}

QStringList Errors_Puls::Obtenir_lletres_Ma(int nMa) const
{
    return names([nMa](const tError& r) { return r.Ma() == nMa; });
}

QStringList Errors_Puls::Obtenir_lletres() const
{
    return names([](const tError&) { return true; });
}
