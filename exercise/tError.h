#pragma once

#include <QString>

// The error record of one key in a typing run: the key's name, its place on the keyboard and
// how many errors fell on it.
class tError
{
public:
    // Stores the key and its place; the error count starts at 0.
    void Definicio(const QString& cLletra, int nFila, int nMa, int nDit, int nPes);
    void inc_error();
    // Never goes below 0.
    void dec_error();

    int Ma() const { return m_ma; }
    int Dit() const { return m_dit; }
    int Fila() const { return m_fila; }
    int Total_Errors() const { return m_errors; }
    QString Lletra() const { return m_lletra; }
    int Pes() const { return m_pes; }

private:
    int m_ma = 0;
    int m_errors = 0;
    int m_fila = 0;
    int m_dit = 0;
    QString m_lletra;
    int m_pes = 0;
};
