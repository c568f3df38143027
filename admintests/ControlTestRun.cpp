/*
 * Splits the panel's running totals into figures per line. start() resets the records,
 * Calcular_Linia() commits lines as they are typed, dropTrailingLine() trims the end, and
 * corregir() later replaces error counts. Record r belongs to line r, so the vector needs r + 1
 * entries.
 */
#include "admintests/ControlTestRun.h"

#include "core/TimeHelpers.h"
#include "exercise/Formulas.h"

void ControlTestRun::start()
{
    m_lines.assign(2, tLinia{});
    m_total = 0;
    m_corrected = false;
}

void ControlTestRun::Calcular_Linia(int r, const QString& text, const ControlPanelFigures& panel)
{
    if (r < 1 || panel.pulsacions <= 0)
        return;
    m_total = r;
    if (static_cast<int>(m_lines.size()) < r + 1)
        m_lines.resize(r + 1);

    tLinia& line = m_lines[r];
    line.Texte = text;
    if (r == 1) {
        line.Errors = panel.fallos;
        line.Coeficient = panel.coeficient;
        line.PPM_Brutes = panel.ppmBrutas;
        line.PPM_Netes = panel.ppmNetas;
        line.Pulsacions = panel.pulsacions;
        line.Temps = panel.temps;
        line.Amb_Pulsacions = true;
        return;
    }

    // Sums of the earlier lines taken afresh, so a line committed again from the grid does
    // not count an earlier line twice.
    qint64 earlierKeys = 0;
    qint64 earlierErrors = 0;
    qint64 earlierSeconds = 0;
    for (int i = 1; i < r; ++i) {
        earlierKeys += m_lines[i].Pulsacions;
        earlierErrors += m_lines[i].Errors;
        earlierSeconds += Hora_Segons(m_lines[i].Temps);
    }
    line.Errors = panel.fallos - earlierErrors;
    line.Temps = Segons_Hora(static_cast<double>(Hora_Segons(panel.temps) - earlierSeconds));
    line.Pulsacions = panel.pulsacions - earlierKeys;
    line.PPM_Brutes = Recalcular_PPM_Brutas(line.Temps, line.Pulsacions);
    line.PPM_Netes = Recalcular_PPM_Netas(line.Temps, line.Pulsacions, line.Errors);
    line.Coeficient = Recalcular_COEF(line.Pulsacions, line.Errors);
    line.Amb_Pulsacions = line.Pulsacions > 0;
}

bool ControlTestRun::dropTrailingLine()
{
    if (m_total > 0 && !m_lines[m_total].Amb_Pulsacions) {
        --m_total;
        return true;
    }
    return false;
}

// Keystrokes, time and gross rate stay as committed; the two recalculated figures depend on them.
void ControlTestRun::corregir(int r, qint64 errors)
{
    if (r < 1)
        return;
    if (static_cast<int>(m_lines.size()) < r + 1)
        m_lines.resize(r + 1);
    m_corrected = true;
    tLinia& line = m_lines[r];
    line.Errors = errors;
    line.PPM_Netes = Recalcular_PPM_Netas(line.Temps, line.Pulsacions, line.Errors);
    line.Coeficient = Recalcular_COEF(line.Pulsacions, line.Errors);
}

qint64 ControlTestRun::sumErrors() const
{
    qint64 sum = 0;
    for (int i = 1; i <= m_total; ++i)
        sum += m_lines[i].Errors;
    return sum;
}

// The reference points into m_lines, so don't keep it across a call that resizes or resets the
// records.
const tLinia& ControlTestRun::linia(int r) const
{
    static const tLinia empty;
    return r >= 0 && r < static_cast<int>(m_lines.size()) ? m_lines[r] : empty;
}
