#pragma once

#include <QList>
#include <QString>

class Cliente;

// One student's errors of one lesson per character, summed over the lesson's exercises. The
// characters as shownLetter (core/LetterDisplay.h) shows them: upper and lower case are one,
// accents count, a line end is "↵"; the two halves of the space bar are summed apart.
struct LetterErrorCount
{
    QString letra;
    qint64 errores = 0;
};

struct LetterErrorTable
{
    QList<LetterErrorCount> letras; // most errors first; equal sums in the language's letter order
    qint64 espacio = 0;
    int espacioFilas = 0;           // space-bar halves with rows (0 to 2)
    qint64 total = 0;               // letters and space bar
};

// Lesson 0 (no lesson chosen) gives an empty table.
LetterErrorTable letterErrors(Cliente& cliente, int alumno, int curso, int leccion);
