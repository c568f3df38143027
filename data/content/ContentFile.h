#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <stdexcept>

// Reading of the shipped course content (data/content/<language>/), as written by
// tools/generate_content.py. See README.md in this folder for the formats.

// A content file that cannot be used; the message names the file and line.
class ContentError : public std::runtime_error
{
public:
    explicit ContentError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message)
    {
    }
    QString message() const { return message_; }

private:
    QString message_;
};

struct ContentExercise
{
    int number = 0;
    QString comment;
    QString tiempo;
    int velocidad = 0;
    int ppm = 0;
    QString mp3;
    // A key drill whose characters follow key positions: converted for other keyboards.
    bool convert = false;
    QString text; // line ends are CR LF
};

struct ContentLesson
{
    int number = 0;
    QString name;
    QStringList keys; // learning course: the keys the lesson introduces
    QList<ContentExercise> exercises;
};

struct ContentCourse
{
    int number = 0;
    int type = 0;
    QString name;
    QList<ContentLesson> lessons;
};

// A table file: a header of column names, then rows of tab-separated values.
struct ContentTable
{
    QStringList columns;
    QList<QStringList> rows;
};

// Lesson and exercise numbers stay below 100 (the letter index packs them into one number);
// a lesson holds at most 12 exercises (the lesson chooser moves on after the 12th).
constexpr int MaxContentNumber = 99;
constexpr int MaxExercisesPerLesson = 12;

ContentCourse readCourseFile(const QString& path);
// Throws when the header differs from `expectedColumns` or a row has another number of values.
ContentTable readTableFile(const QString& path, const QStringList& expectedColumns);
// "key: value" lines of a language file (language.txt), comments skipped.
QString readLanguageValue(const QString& path, const QString& key);
