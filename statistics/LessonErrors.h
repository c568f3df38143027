#pragma once

#include <QList>
#include <QString>

#include <array>
#include <cstddef>

class Cliente;

// The stored errors of one student's lesson split by where they fell: one row per stored result
// whose exercise exists, in exercise order, and the lesson's sums. Lesson 0 (a course without
// lessons, nothing chosen) gives an empty table.
//
// A result's error count is the penalised count the exercise stored (EJER_ALUM `Errores`, a real
// number), read as stored; the lesson's sum is rounded once, so it is the sum every other
// follow-up grid shows for the same results. The split counts are whole numbers.
template <std::size_t Parts>
struct LessonErrorRow
{
    int ejercicio = 0;
    QString nombre;
    double errores = 0;
    std::array<qint64, Parts> counts{};
};

template <std::size_t Parts>
struct LessonErrorTable
{
    QList<LessonErrorRow<Parts>> rows;
    qint64 errores = 0;
    std::array<qint64, Parts> counts{};
};

// By finger, as on the keyboard: left little finger to thumb, then right thumb to little finger.
using FingerErrorRow = LessonErrorRow<10>;
using FingerErrorTable = LessonErrorTable<10>;
FingerErrorTable fingerErrors(Cliente& cliente, int alumno, int curso, int leccion);

// By keyboard row: number row ("Superior"), upper letter row ("Dominante"), home row ("Normal"),
// bottom row ("Inferior").
using KeyboardRowErrorRow = LessonErrorRow<4>;
using KeyboardRowErrorTable = LessonErrorTable<4>;
KeyboardRowErrorTable keyboardRowErrors(Cliente& cliente, int alumno, int curso, int leccion);
