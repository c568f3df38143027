/*
 * Supplies the fixed list that drives the database import, as plain data without any database
 * access. Each entry names a table, says whether only courses from 5 onwards take part, and lists
 * the columns with the conversion each value needs. copied() builds the list once and hands the
 * same one to every caller.
 */
#include "maintenance/ImportTables.h"

namespace ImportTables {

namespace {

using K = ImportColumnKind;

// The columns of this version's schema (data/schema/pulsoria.sql); a test keeps them equal.
std::vector<ImportTable> makeTables()
{
    // The entries' order is the copying order. A column given by name alone gets the default kind,
    // Plain. Only Cursos, Ejercicios and Lecciones carry `true`, which leaves the built-in courses
    // alone; the students' results in Ejer_alum and Ejer_Letras also have a course column but are
    // taken for all courses. The kind belongs to table and column together: Clave is a student
    // password in Alumnos and the teacher's in Config, and Texto is model text only in Ejercicios.
    return {
        {"Alumnos", false,
         {{"CODIGO"}, {"Nombre"}, {"Direccion"}, {"codpost"}, {"Poblacion"}, {"Telefono"},
          {"Fecha_Alta", K::Date}, {"Clase"}, {"Clave", K::StudentPassword}, {"Curso"}, {"Leccion"},
          {"Ejercicio"}, {"Acc_Apren"}, {"Acc_Alfa"}, {"Acc_Velo"}, {"Acc_Dicta"}, {"Acc_Editor"},
          {"Acc_Control"}, {"Acc_Base"}, {"Acc_Alba"}, {"Acc_Numer"}, {"acc_Automat"}, {"err_apren"},
          {"err_alfa"}, {"err_velo"}, {"err_dicta"}, {"pen_apren"}, {"pen_alfa"}, {"pen_velo"},
          {"pen_dicta"}, {"foto", K::Picture}, {"PasswordSet"}}},
        {"Aulas", false, {{"Aula"}, {"Nombre"}}},
        {"Clases", false, {{"Clase"}, {"Nombre"}}},
        {"Config", false,
         {{"Nombre"}, {"Direccion"}, {"Poblacion"}, {"Provincia"}, {"Telefono"}, {"Email"},
          {"Clave", K::TeacherPassword}, {"PENALIZA"}, {"COEFERROR"}, {"tiempo", K::Duration},
          {"tie_bd", K::Duration}, {"tie_alb", K::Duration}, {"tie_prue", K::Duration},
          {"tie_pc", K::Duration}, {"Teclado"}, {"col_men"}, {"col_anu"}, {"col_med"}, {"col_ind"},
          {"col_pul"}, {"PATH_AUDIO"}, {"logo", K::Picture}, {"copia", K::BackupStamp}, {"BLOQUEO"},
          {"EJERCICIOS"}, {"ULT_TECLA"}, {"Resultados"}, {"INTERLINEA"}, {"Mensajeria"},
          {"MENSA_ALPRO"}, {"disket"}, {"verdictat"}, {"acc_automat"}, {"so_Error"}, {"ejer_ppm"},
          {"PC_RET"}, {"PC_BORRAR"}, {"Audio"}}},
        {"Cursos", true, {{"Curso"}, {"Nombre"}, {"tipo"}}},
        {"EditorTexte", false, {{"Codi"}, {"Alumno"}, {"Comentari"}, {"Texte"}}},
        {"Ejer_alum", false,
         {{"fecha", K::Date}, {"Alumno"}, {"Curso"}, {"Leccion"}, {"Ejercicio"}, {"Texto"},
          {"tiempo", K::Duration}, {"PPM"}, {"PPM_BRUTAS"}, {"PPM_NETAS"}, {"Errores"}, {"Coef"},
          {"Menique_izq"}, {"anular_izq"}, {"medio_izq"}, {"indice_izq"}, {"pulgar_izq"},
          {"Menique_der"}, {"anular_der"}, {"medio_der"}, {"indice_der"}, {"pulgar_der"},
          {"Superior"}, {"Dominante"}, {"Normal"}, {"Inferior"}}},
        {"Ejer_Letras", false,
         {{"Alumno"}, {"Curso"}, {"Leccion"}, {"Ejercicio"}, {"LETRA"}, {"Errores"}}},
        {"Ejercicios", true,
         {{"Curso"}, {"Leccion"}, {"Ejercicio"}, {"Comentario"}, {"Texto", K::ModelText}, {"tiempo", K::Duration},
          {"Velocidad"}, {"PPM"}, {"mp3"}}},
        {"Intranet", false,
         {{"CODIGO"}, {"EMISOR"}, {"Receptor"}, {"fecha", K::DateTime}, {"Texto"}, {"LEIDO"}}},
        {"Lecciones", true, {{"Curso"}, {"codigo"}, {"Nombre"}}},
        {"Pulsoria", false, {{"WEB"}, {"ftp"}, {"EXE"}}},
        {"PControl", false, {{"Codi"}, {"Alumno"}, {"Linea"}, {"Comentari"}, {"Texte"}}},
    };
}

} // namespace

const std::vector<ImportTable>& copied()
{
    // Built on the first call, which C++ makes safe for concurrent callers, and kept until the
    // program ends, so callers may hold on to the reference.
    static const std::vector<ImportTable> tables = makeTables();
    return tables;
}

} // namespace ImportTables
