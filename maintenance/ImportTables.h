#pragma once

#include <vector>

// What the import of the previous version's database copies: the tables in order, the rows each
// step empties and fills, and the target columns with how a value goes into each. Every table
// and column name the import puts into SQL text comes from here.

// How a source value becomes the value of a target column.
enum class ImportColumnKind {
    Plain,           // as read (yes/no as 0/1, a date-time as ISO 8601 date and time)
    Duration,        // "hh:mm:ss"; a date-time counts from Jet's day 0
    Date,            // ISO 8601 date
    DateTime,        // ISO 8601 date and time
    Picture,         // bytes that load as an image, else Null
    StudentPassword, // hashed before it is written
    TeacherPassword, // never the source's: the teacher password of the database in use
    BackupStamp,     // an empty text becomes a single blank
    ModelText,       // an exercise's model text in its stored form (line feeds only)
};

struct ImportColumn
{
    const char* name;
    ImportColumnKind kind = ImportColumnKind::Plain;
};

struct ImportTable
{
    const char* name;
    // Only courses 5 onwards, in the rows deleted and in the rows copied.
    bool courseFiveOnwards;
    std::vector<ImportColumn> columns;
};

namespace ImportTables {

// The thirteen tables, in the order they are copied.
const std::vector<ImportTable>& copied();

// First course of the teacher's own; 1 to 4 are the built-in ones.
inline constexpr int FirstOwnCourse = 5;
inline constexpr const char* CourseColumn = "Curso";

// The students' table and the columns the code remap and the password hashing read.
inline constexpr const char* StudentTable = "Alumnos";
inline constexpr const char* StudentCode = "CODIGO";
inline constexpr const char* StudentName = "Nombre";
inline constexpr const char* StudentPassword = "Clave";

// The exercises' table, the columns the letter index is built from, and the index itself.
inline constexpr const char* ExerciseTable = "Ejercicios";
inline constexpr const char* ExerciseKeyColumns[] = {"Curso", "Leccion", "Ejercicio"};
inline constexpr const char* ExerciseText = "Texto";
inline constexpr const char* LetterIndexTable = "indletras";
inline constexpr const char* LetterIndexKey = "curlecejer";

// Tables with a row per student that are not copied: their student codes are remapped (the
// students' marks too, so a student's stick finds him under his new code). A database that lacks
// one of them (a server schema of an earlier release lacks the marks) has nothing of it to remap.
inline constexpr const char* StudentRowTables[] = {"Asistencia", "ALUM_BD", "ALUM_ALB", "ALUM_PNUMER", "MARCA_ALUMNO"};
inline constexpr const char* StudentColumn = "Alumno";

// The settings row written after the copy.
inline constexpr const char* SettingsTable = "Config";
inline constexpr const char* SettingsPassword = "Clave";
inline constexpr const char* SettingsBackupStamp = "copia";
inline constexpr const char* FingerColourColumns[] = {"col_men", "col_anu", "col_med", "col_ind", "col_pul"};
inline constexpr const char* TestTimeColumns[] = {"tie_bd", "tie_alb", "tie_prue", "tie_pc"};
inline constexpr int FingerColour = 255 + 255 * 256 + 185 * 65536; // RGB(255, 255, 185)
inline constexpr const char* TestTime = "00:05:00";

} // namespace ImportTables
