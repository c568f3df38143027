#pragma once

// Error totals of one run as the screens store them and hand them to the error analysis.

// The five fingers of one hand.
struct tDef_Ma
{
    int nMenique = 0;
    int nAnular = 0;
    int nMedio = 0;
    int nIndice = 0;
    int nPulgar = 0;
};

// The four keyboard rows: 1 number row, 2 upper letter row, 3 home row, 4 bottom row.
struct tDef_fila
{
    int nSuperior = 0;
    int nDominante = 0;
    int nNormal = 0;
    int nInferior = 0;
};
