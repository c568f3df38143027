#include "statistics/LetterErrors.h"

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
    QHash<QString, int> position;
    bool right = false, left = false;
    while (!rows.Eof()) {
        const QString raw = rows.Fields(0).toString();
        // A line end is a character of its own, not a blank to trim.
        const bool lineEnd = raw == QLatin1String("\r") || raw == QLatin1String("\n") || raw == QLatin1String("\r\n");
        const QString stored = lineEnd ? QStringLiteral("↵") : raw.trimmed();
        const qint64 errors = qRound64(rows.Fields(1).toDouble());
        table.total += errors;
        if (stored == QLatin1String("_DRET") || stored == QLatin1String("_ESQ")) {
            table.espacio += errors;
            (stored == QLatin1String("_DRET") ? right : left) = true;
        } else {
            const QString letter = stored.toLower();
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
    std::stable_sort(table.letras.begin(), table.letras.end(),
                     [](const LetterErrorCount& a, const LetterErrorCount& b) { return a.errores > b.errores; });
    return table;
}
