#pragma once

#include <QString>
#include <QtGlobal>

#include <vector>

// One committed line of a control test.
struct tLinia
{
    qint64 Pulsacions = 0;
    double PPM_Netes = 0.0;
    double PPM_Brutes = 0.0;
    // While typing the penalised count; after correction the corrector's plain count.
    qint64 Errors = 0;
    double Coeficient = 0.0;
    QString Temps = QStringLiteral("00:00:00");
    QString Texte;
    bool Amb_Pulsacions = false;
};

// What the results panel shows at a commit: the whole test so far.
struct ControlPanelFigures
{
    qint64 pulsacions = 0;
    qint64 fallos = 0;        // penalised error count
    double ppmBrutas = 0.0;
    double ppmNetas = 0.0;    // the panel's net rate, never below 0
    double coeficient = 0.0;
    QString temps = QStringLiteral("00:00:00");
};

// The per-line records of a control test. The screen commits a line with the panel's running
// totals; a line's own figures are the difference to the lines before it.
class ControlTestRun
{
public:
    ControlTestRun() { start(); }

    // A new test: records 0 and 1, empty; no line committed.
    void start();

    // Commits line r (grid row r) typed as `text`, with the panel's figures at the commit.
    // Nothing is recorded while the test has no keystroke.
    void Calcular_Linia(int r, const QString& text, const ControlPanelFigures& panel);

    // The stop: a last line without keystrokes (left after a final Enter) is dropped.
    // Returns true when a line was dropped.
    bool dropTrailingLine();

    // The corrector's count for line r: the line's net rate and coefficient follow from it.
    void corregir(int r, qint64 errors);
    // True once a line of this test has been corrected.
    bool corrected() const { return m_corrected; }

    // Sum of the errors of lines 1 … nTotalLinies.
    qint64 sumErrors() const;

    int nTotalLinies() const { return m_total; }
    // Record r (0 … the highest committed or created line); an empty record beyond.
    const tLinia& linia(int r) const;

private:
    std::vector<tLinia> m_lines;   // record 0 never filled
    int m_total = 0;
    bool m_corrected = false;
};
