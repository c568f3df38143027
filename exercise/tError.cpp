/*
 * Counts errors for one key; calling Definicio again replaces the key and restarts its count.
 */
#include "exercise/tError.h"

void tError::Definicio(const QString& cLletra, int nFila, int nMa, int nDit, int nPes)
{
    m_lletra = cLletra;
    m_fila = nFila;
    m_ma = nMa;
    m_dit = nDit;
    m_pes = nPes;
    m_errors = 0;
}

void tError::inc_error()
{
    ++m_errors;
}

void tError::dec_error()
{
    if (m_errors > 0)
        --m_errors;
}
