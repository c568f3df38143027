#include "exercise/ResultSaving.h"

#include "db/Cliente.h"
#include "db/Recordset.h"
#include "db/Transaction.h"

namespace {

void writeResultRow(Recordset& rs, const ExerciseResult& r)
{
    const int fingers[2][5] = {
        {r.manoIzquierda.nMenique, r.manoIzquierda.nAnular, r.manoIzquierda.nMedio,
         r.manoIzquierda.nIndice, r.manoIzquierda.nPulgar},
        {r.manoDerecha.nMenique, r.manoDerecha.nAnular, r.manoDerecha.nMedio,
         r.manoDerecha.nIndice, r.manoDerecha.nPulgar}};
    static const char* const fingerColumns[2][5] = {
        {"Menique_izq", "anular_izq", "medio_izq", "indice_izq", "pulgar_izq"},
        {"Menique_der", "anular_der", "medio_der", "indice_der", "pulgar_der"}};

    rs.Fields(QStringLiteral("fecha")) = r.fecha.toString(Qt::ISODate);
    rs.Fields(QStringLiteral("Alumno")) = r.Alumno;
    rs.Fields(QStringLiteral("Curso")) = r.Curso;
    rs.Fields(QStringLiteral("Leccion")) = r.Leccion;
    rs.Fields(QStringLiteral("Ejercicio")) = r.Ejercicio;
    rs.Fields(QStringLiteral("Texto")) = r.Texto.isEmpty() ? QStringLiteral(" ") : r.Texto;
    rs.Fields(QStringLiteral("tiempo")) = r.tiempo;
    rs.Fields(QStringLiteral("PPM")) = r.PPM;
    rs.Fields(QStringLiteral("PPM_BRUTAS")) = static_cast<double>(static_cast<float>(r.PPM_BRUTAS));
    rs.Fields(QStringLiteral("PPM_NETAS")) = static_cast<double>(static_cast<float>(r.PPM_NETAS));
    rs.Fields(QStringLiteral("Errores")) = r.Errores;
    rs.Fields(QStringLiteral("Coef")) = static_cast<double>(static_cast<float>(r.Coef));
    for (int hand = 0; hand < 2; ++hand)
        for (int finger = 0; finger < 5; ++finger)
            rs.Fields(QString::fromLatin1(fingerColumns[hand][finger])) = fingers[hand][finger];
    rs.Fields(QStringLiteral("Superior")) = r.filas.nSuperior;
    rs.Fields(QStringLiteral("Dominante")) = r.filas.nDominante;
    rs.Fields(QStringLiteral("Normal")) = r.filas.nNormal;
    rs.Fields(QStringLiteral("Inferior")) = r.filas.nInferior;
}

} // namespace

void saveExerciseResult(Cliente& cliente, const ExerciseResult& r, int studentCode)
{
    const QVariantList key{r.Curso, r.Alumno, r.Leccion, r.Ejercicio};

    Transaction transaction(cliente);

    Recordset rs = cliente.ObrirRecordset(
        QStringLiteral("SELECT * FROM EJER_ALUM WHERE CURSO=? AND ALUMNO=? AND LECCION=? "
                       "AND EJERCICIO=?"),
        key);
    if (rs.RecordCount() != 0)
        rs.Edit();
    else
        rs.AddNew();
    writeResultRow(rs, r);
    rs.Update();
    rs.Close();

    cliente.Execute(QStringLiteral("DELETE FROM EJER_LETRAS WHERE CURSO=? AND ALUMNO=? "
                                   "AND LECCION=? AND EJERCICIO=?"),
                    key);
    for (const tError& letra : r.letras)
        cliente.Execute(QStringLiteral("INSERT INTO EJER_LETRAS (Alumno, Curso, Leccion, "
                                       "Ejercicio, LETRA, Errores) VALUES (?, ?, ?, ?, ?, ?)"),
                        {r.Alumno, r.Curso, r.Leccion, r.Ejercicio, letra.Lletra(),
                         letra.Total_Errors()});

    cliente.Execute(QStringLiteral("UPDATE ALUMNOS SET Curso=?, Leccion=?, Ejercicio=? "
                                   "WHERE CODIGO=?"),
                    {r.Curso, r.Leccion, r.Ejercicio, studentCode});

    transaction.Commit();
}
