#pragma once

#include <QList>
#include <QString>

#include <array>

class Cliente;

// The stored errors of one student's lesson split by finger: one row per stored result whose
// exercise exists, in exercise order, and the lesson's sums. Fingers run as on the keyboard:
// left little finger to thumb, then right thumb to little finger.
struct FingerErrorRow
{
    int ejercicio = 0;
    QString nombre;
    double errores = 0;
    std::array<qint64, 10> dedos{};
};

struct FingerErrorTable
{
    QList<FingerErrorRow> rows;
    qint64 errores = 0;
    std::array<qint64, 10> dedos{};
};

FingerErrorTable fingerErrors(Cliente& cliente, int alumno, int curso, int leccion);
