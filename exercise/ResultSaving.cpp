#include "exercise/ResultSaving.h"

#include "core/StudentGone.h"
#include "core/ValueRules.h"
#include "db/Cliente.h"
#include "db/Transaction.h"

namespace {

// The columns of a result row, in the order they are written.
const QString resultColumns = QStringLiteral(
    "fecha, Alumno, Curso, Leccion, Ejercicio, Texto, tiempo, PPM, PPM_BRUTAS, PPM_NETAS, Errores, Coef, "
    "Menique_izq, anular_izq, medio_izq, indice_izq, pulgar_izq, Menique_der, anular_der, medio_der, "
    "indice_der, pulgar_der, Superior, Dominante, Normal, Inferior");

// The columns of a letter's row, in the order they are written.
const QString letterColumns = QStringLiteral("Alumno, Curso, Leccion, Ejercicio, LETRA, Errores");

// The values of letterColumns for one letter of the attempt, in that order.
QVariantList letterValues(const ExerciseResult& r, const tError& letter)
{
    return {r.Alumno, r.Curso, r.Leccion, r.Ejercicio, letter.Lletra(), letter.Total_Errors()};
}

// The values of resultColumns, in that order.
QVariantList resultValues(const ExerciseResult& r)
{
    const auto single = [](double value) { return static_cast<double>(static_cast<float>(value)); };
    return {r.fecha.toString(Qt::ISODate),
            r.Alumno,
            r.Curso,
            r.Leccion,
            r.Ejercicio,
            r.Texto.isEmpty() ? QStringLiteral(" ") : r.Texto,
            r.tiempo,
            r.PPM,
            single(r.PPM_BRUTAS),
            single(r.PPM_NETAS),
            r.Errores,
            single(r.Coef),
            r.manoIzquierda.nMenique,
            r.manoIzquierda.nAnular,
            r.manoIzquierda.nMedio,
            r.manoIzquierda.nIndice,
            r.manoIzquierda.nPulgar,
            r.manoDerecha.nMenique,
            r.manoDerecha.nAnular,
            r.manoDerecha.nMedio,
            r.manoDerecha.nIndice,
            r.manoDerecha.nPulgar,
            r.filas.nSuperior,
            r.filas.nDominante,
            r.filas.nNormal,
            r.filas.nInferior};
}

// One statement text each, so the connection prepares them once and keeps them. The column
// names spliced in come from resultColumns, the program's own constant; every value is bound.
const QString& updateResult()
{
    static const QString sql = [] {
        QStringList assignments;
        for (const QString& column : resultColumns.split(QStringLiteral(", ")))
            assignments << column + QStringLiteral("=?");
        // %1: "column=?" pairs built from resultColumns, the program's constant; values bound.
        return QStringLiteral("UPDATE EJER_ALUM SET %1 WHERE CURSO=? AND ALUMNO=? AND LECCION=? AND EJERCICIO=?")
            .arg(assignments.join(QStringLiteral(", ")));
    }();
    return sql;
}

// Columns from resultColumns (the program's constant) and one "?" each: values stay bound.
const QString& insertResult()
{
    static const QString sql = QStringLiteral("INSERT INTO EJER_ALUM (%1) VALUES (%2)")
                                   .arg(resultColumns, QStringList(resultColumns.count(QLatin1Char(',')) + 1,
                                                                   QStringLiteral("?"))
                                                           .join(QStringLiteral(", ")));
    return sql;
}

// What the save would store that the value rules refuse: a result no import would take back
// would keep the student's whole file from travelling.
std::optional<ValueRules::Rejection> refusal(const ExerciseResult& r, const QVariantList& values)
{
    if (auto refused = ValueRules::Check(QStringLiteral("EJER_ALUM"), resultColumns.split(QStringLiteral(", ")), values))
        return refused;
    for (qsizetype i = 0; i < r.letras.size(); ++i)
        if (auto refused = ValueRules::Check(QStringLiteral("EJER_LETRAS"), letterColumns.split(QStringLiteral(", ")),
                                             letterValues(r, r.letras[i]), i + 1))
            return refused;
    return ValueRules::Check(QStringLiteral("ALUMNOS"),
                             {QStringLiteral("Curso"), QStringLiteral("Leccion"), QStringLiteral("Ejercicio")},
                             {r.Curso, r.Leccion, r.Ejercicio});
}

} // namespace

void saveExerciseResult(Cliente& cliente, const ExerciseResult& r, int studentCode)
{
    const QVariantList key{r.Curso, r.Alumno, r.Leccion, r.Ejercicio};
    const QVariantList values = resultValues(r);
    if (const auto refused = refusal(r, values))
        throw ValueRules::Refused(*refused);

    Transaction transaction(cliente);

    // His row first: a result is never stored under a student whose row went meanwhile, and on a
    // server the row stays his until the result is in.
    if (cliente.Execute(QStringLiteral("UPDATE ALUMNOS SET Curso=?, Leccion=?, Ejercicio=? "
                                       "WHERE CODIGO=?"),
                        {r.Curso, r.Leccion, r.Ejercicio, studentCode})
            == 0
        && studentCode >= 1)
        throw StudentGone();

    // The key's row is rewritten when there is one, else added.
    if (cliente.Execute(updateResult(), values + key) == 0)
        cliente.Execute(insertResult(), values);

    cliente.Execute(QStringLiteral("DELETE FROM EJER_LETRAS WHERE CURSO=? AND ALUMNO=? "
                                   "AND LECCION=? AND EJERCICIO=?"),
                    key);
    // The columns come from letterColumns, the program's constant; every value is bound.
    const QString insertLetter = QStringLiteral("INSERT INTO EJER_LETRAS (%1) VALUES (?, ?, ?, ?, ?, ?)").arg(letterColumns);
    for (const tError& letra : r.letras)
        cliente.Execute(insertLetter, letterValues(r, letra));

    transaction.Commit();
}
