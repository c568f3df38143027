#pragma once

#include <QList>
#include <QString>

#include <array>

class Cliente;

// The stored errors of one student's lesson by keyboard row: one row per exercise done (that
// still exists), in exercise order, and the lesson's sums. Rows: number row ("Superior"), upper
// letter row ("Dominante"), home row ("Normal"), bottom row ("Inferior").
struct KeyboardRowErrorRow
{
    int ejercicio = 0;
    QString nombre;
    qint64 errores = 0;
    std::array<qint64, 4> filas{};
};

struct KeyboardRowErrorTable
{
    QList<KeyboardRowErrorRow> rows;
    qint64 errores = 0;
    std::array<qint64, 4> filas{};
};

// Lesson 0 (no lesson chosen) gives an empty table.
KeyboardRowErrorTable keyboardRowErrors(Cliente& cliente, int alumno, int curso, int leccion);
