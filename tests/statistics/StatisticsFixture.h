#pragma once

// The fixture database with the program-wide state of a logged-in student (Ana Puig, code 1,
// in course 1 lesson 1) and helpers that store follow-up results.
#include "reports/ReportsFixture.h"

#include "statistics/FollowUpScreens.h"

#include "reports/WordDocument.h"

#include <QLabel>
#include <QTableWidget>

struct StatisticsFixture : ReportsFixture
{
    explicit StatisticsFixture(int language = 0) : ReportsFixture(language)
    {
        nAlumnoActual = 1;
        cNombreAlumno = QStringLiteral("Ana Puig");
        exec(QStringLiteral("DELETE FROM EJER_ALUM"));
    }
    ~StatisticsFixture() { FollowUpScreens::restoreDefaults(); }

    void exercise(int curso, int leccion, int ejercicio, const QString& name = QString(),
                  const QString& tiempo = QStringLiteral("00:02:00"))
    {
        // Replaces the exercise as the same statements on both engines.
        exec(QStringLiteral("DELETE FROM EJERCICIOS WHERE Curso=? AND Leccion=? AND Ejercicio=?"), {curso, leccion, ejercicio});
        exec(QStringLiteral("INSERT INTO EJERCICIOS (Curso, Leccion, Ejercicio, Comentario, tiempo) "
                            "VALUES (?, ?, ?, ?, ?)"),
             {curso, leccion, ejercicio, name.isEmpty() ? QStringLiteral("Ejercicio %1").arg(ejercicio) : name, tiempo});
    }

    void lesson(int curso, int leccion, const QString& name)
    {
        exec(QStringLiteral("DELETE FROM LECCIONES WHERE Curso=? AND codigo=?"), {curso, leccion});
        exec(QStringLiteral("INSERT INTO LECCIONES (Curso, codigo, Nombre) VALUES (?, ?, ?)"),
             {curso, leccion, name});
    }

    // A stored result: time, keystrokes, errors, stored rates and the ten finger counts (left
    // little finger to right little finger as on the keyboard).
    void result(int alumno, int curso, int leccion, int ejercicio, const QString& tiempo, int keys, int errors,
                QList<int> fingers = {}, double gross = 0, double net = 0, double coef = 0)
    {
        fingers.resize(10);
        exec(QStringLiteral("INSERT INTO EJER_ALUM (fecha, Alumno, Curso, Leccion, Ejercicio, Texto, tiempo, PPM, "
                            "PPM_BRUTAS, PPM_NETAS, Errores, Coef, Menique_izq, anular_izq, medio_izq, indice_izq, "
                            "pulgar_izq, pulgar_der, indice_der, medio_der, anular_der, Menique_der) "
                            "VALUES ('2026-11-02', ?, ?, ?, ?, 'texto', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             {alumno, curso, leccion, ejercicio, tiempo, keys, gross, net, errors, coef, fingers[0], fingers[1],
              fingers[2], fingers[3], fingers[4], fingers[5], fingers[6], fingers[7], fingers[8], fingers[9]});
    }
};

inline bool rowBold(QTableWidget* grid, int row)
{
    for (int c = 0; c < grid->columnCount(); ++c)
        if (!grid->item(row, c) || !grid->item(row, c)->font().bold())
            return false;
    return true;
}

// The paragraphs and the last table of a word-processor document.
inline const word::Table* lastTable(const word::Document& document)
{
    const word::Table* last = nullptr;
    for (const word::Block& block : document.body)
        if (block.table)
            last = block.table.get();
    return last;
}

inline QStringList tableRow(const word::Table& table, int row)
{
    QStringList cells;
    for (const word::Cell& cell : table.rows[row].cells)
        cells << cell.paragraphs.first().text();
    return cells;
}
