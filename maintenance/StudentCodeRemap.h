#pragma once

#include <QHash>
#include <QList>
#include <QString>

// The rows of the tables the import does not copy (attendance, test results) belong to students
// by code, and the import replaces every student. A student keeps his rows only where his name
// tells who he is among the imported students.
struct StudentName
{
    qint64 code = 0;
    QString name;
};

// Old code -> new code: a current student whose trimmed name (case ignored, not empty) belongs
// to exactly one current and exactly one imported student maps to that imported student's code.
// Every other current student is absent from the map (his rows go).
QHash<qint64, qint64> studentCodeRemap(const QList<StudentName>& current, const QList<StudentName>& imported);
