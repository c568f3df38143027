/*
 * Sums a lesson's errors per displayed character and sorts them for the letter grid and chart. The
 * database groups by stored character, and the loop then merges the groups that are displayed
 * alike: "A" with 3 errors and "a" with 2 become one entry with 5. The space-bar halves go to
 * their own sum and stay out of the letter list, but count in the total.
 */
#include "statistics/LetterErrors.h"

#include "core/LetterDisplay.h"
#include "db/Cliente.h"
#include "db/Recordset.h"

#include <QHash>
#include <QtMath>

#include <algorithm>

LetterErrorTable letterErrors(Cliente& cliente, int alumno, int curso, int leccion)
{
    // Lesson 0: a course without lessons, nothing chosen.
    if (leccion == 0)
        return {};
    // SQLite sums each stored character; its GROUP BY tells "A" from "a", so the cases are
    // joined here.
    Recordset rows = cliente.ObrirRecordset(
        QStringLiteral("SELECT LETRA, SUM(Errores) FROM EJER_LETRAS WHERE Alumno=? AND Curso=? AND Leccion=?"
                       " GROUP BY LETRA ORDER BY LETRA"),
        {alumno, curso, leccion});
    LetterErrorTable table;
    // Index of each displayed letter in table.letras, for merging later groups. It holds only
    // until the sort below, which moves the entries.
    QHash<QString, int> position;
    bool right = false, left = false;
    while (!rows.Eof()) {
        const QString letter = shownLetter(rows.Fields(0).toString());
        const qint64 errors = qRound64(rows.Fields(1).toDouble());
        table.total += errors;
        if (isSpaceHalf(letter)) {
            // The conditional picks which flag to set. Flags rather than a counter keep
            // espacioFilas at 2 at most, even if a half came in several groups.
            table.espacio += errors;
            (letter == QLatin1String("_DRET") ? right : left) = true;
        } else {
            const auto found = position.constFind(letter);
            if (found == position.constEnd()) {
                position.insert(letter, int(table.letras.size()));
                table.letras.append({letter, errors});
            } else {
                table.letras[*found].errores += errors;
            }
        }
        rows.MoveNext();
    }
    table.espacioFilas = int(right) + int(left);
    const QCollator collator = letterCollator();
    std::stable_sort(table.letras.begin(), table.letras.end(),
                     [&collator](const LetterErrorCount& a, const LetterErrorCount& b) {
                         if (a.errores != b.errores)
                             return a.errores > b.errores;
                         return collator.compare(a.letra, b.letra) < 0;
                     });
    return table;
}
