/*
 * Reads the program's text content: course files, tab-separated tables and single values of
 * language files. All three readers get their lines from readLines and report a problem as a
 * ContentError naming the file. A course goes through CourseParser line by line: headers append a
 * lesson or exercise, and fields and text lines go to the one appended last. Once all lines are
 * read, check() tests the finished course against its limits, so a caller gets either a complete
 * course or an exception.
 */
#include "ContentFile.h"

#include <QFile>
#include <QRegularExpression>

namespace {

QStringList readLines(const QString& path)
{
    // Text mode turns "\r\n" into "\n", so files with either line ending give the same lines.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw ContentError(QStringLiteral("%1: cannot be read (%2)").arg(path, file.errorString()));
    const QString text = QString::fromUtf8(file.readAll());
    QStringList lines = text.split(QLatin1Char('\n'));
    // A final line break leaves an empty piece after the split: "a\nb\n" gives "a", "b" and "".
    // Only that one is dropped, and an empty file gives no lines at all.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

class CourseParser
{
public:
    explicit CourseParser(QString path) : path_(std::move(path)) {}

    ContentCourse parse()
    {
        const QStringList lines = readLines(path_);
        // The counter is a member and starts at 1, because fail() quotes it as the line of the
        // error.
        for (lineNo_ = 1; lineNo_ <= lines.size(); ++lineNo_)
            parseLine(lines.at(lineNo_ - 1));
        // A text that runs to the end of the file has no following line to close it.
        finishText();
        check();
        return course_;
    }

private:
    [[noreturn]] void fail(const QString& why) const
    {
        throw ContentError(QStringLiteral("%1:%2: %3").arg(path_).arg(lineNo_).arg(why));
    }

    int number(const QString& text) const
    {
        bool ok = false;
        const int n = text.trimmed().toInt(&ok);
        if (!ok)
            fail(QStringLiteral("\"%1\" is not a whole number").arg(text));
        return n;
    }

    void parseLine(const QString& line)
    {
        // Tested before everything else, so a text may contain lines that look like comments,
        // headers or fields.
        if (line.startsWith(QLatin1Char('|'))) {
            if (!inText_)
                fail(QStringLiteral("a text line outside a text"));
            // One space after the bar belongs to the mark, further ones to the text: "| abc" and
            // "|abc" both give "abc", "|  abc" gives " abc", and a lone "|" is an empty line.
            textLines_ << line.mid(line.startsWith(QLatin1String("| ")) ? 2 : 1);
            return;
        }
        // Any line without a bar ends the text, even a blank one or a comment; a bar line after it
        // is an error.
        finishText();
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            return;
        // The second part accepts any characters but blanks, so "LESSON x" is recognised as a
        // header and number() can then report the "x".
        static const QRegularExpression header(QStringLiteral("^(COURSE|LESSON|EXERCISE) (\\S+)$"));
        const QRegularExpressionMatch h = header.match(line);
        if (h.hasMatch()) {
            openSection(h.captured(1), number(h.captured(2)));
            return;
        }
        // Only the first colon separates, so "tiempo: 00:01:30" keeps its value whole. A colon at
        // the start leaves no name and is refused.
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon <= 0)
            fail(QStringLiteral("expected a section header or \"name: value\""));
        setValue(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
    }

    void openSection(const QString& kind, int n)
    {
        if (kind == QLatin1String("COURSE")) {
            // COURSE is accepted only while no section is open, so there is one at most and it
            // comes first.
            if (section_ != None)
                fail(QStringLiteral("a second COURSE"));
            course_.number = n;
            section_ = Course;
        } else if (kind == QLatin1String("LESSON")) {
            if (section_ == None)
                fail(QStringLiteral("LESSON before COURSE"));
            ContentLesson lesson;
            lesson.number = n;
            course_.lessons << lesson;
            section_ = Lesson;
        } else {
            // A lesson must exist, since the exercise is appended to the last one. This also
            // covers an EXERCISE before COURSE.
            if (course_.lessons.isEmpty())
                fail(QStringLiteral("EXERCISE before LESSON"));
            ContentExercise exercise;
            exercise.number = n;
            course_.lessons.last().exercises << exercise;
            section_ = Exercise;
        }
    }

    void setValue(const QString& key, const QString& value)
    {
        // The open section decides which names are allowed. Calling last() is sound here because
        // openSection sets Lesson or Exercise only after appending the matching item.
        switch (section_) {
        case None:
            fail(QStringLiteral("\"%1\" before COURSE").arg(key));
        case Course:
            if (key == QLatin1String("type"))
                course_.type = number(value);
            else if (key == QLatin1String("name"))
                course_.name = value;
            else
                fail(QStringLiteral("unknown course field \"%1\"").arg(key));
            return;
        case Lesson: {
            ContentLesson& lesson = course_.lessons.last();
            if (key == QLatin1String("name"))
                lesson.name = value;
            else if (key == QLatin1String("keys"))
                lesson.keys = value.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            else
                fail(QStringLiteral("unknown lesson field \"%1\"").arg(key));
            return;
        }
        case Exercise: {
            ContentExercise& exercise = course_.lessons.last().exercises.last();
            // A repeated field overwrites the earlier value. "convert" is true for exactly "yes"
            // and false for everything else, and "text" must have nothing after its colon, because
            // its lines follow below it.
            if (key == QLatin1String("comment"))
                exercise.comment = value;
            else if (key == QLatin1String("tiempo"))
                exercise.tiempo = value;
            else if (key == QLatin1String("velocidad"))
                exercise.velocidad = number(value);
            else if (key == QLatin1String("ppm"))
                exercise.ppm = number(value);
            else if (key == QLatin1String("mp3"))
                exercise.mp3 = value;
            else if (key == QLatin1String("convert"))
                exercise.convert = value == QLatin1String("yes");
            else if (key == QLatin1String("text") && value.isEmpty())
                inText_ = true;
            else
                fail(QStringLiteral("unknown exercise field \"%1\"").arg(key));
            return;
        }
        }
    }

    void finishText()
    {
        if (!inText_)
            return;
        // The lines are joined with "\r\n" and without one at the end: "a" and "b" give "a\r\nb".
        // The buffer is then emptied so that the next exercise starts afresh.
        course_.lessons.last().exercises.last().text = textLines_.join(QStringLiteral("\r\n"));
        textLines_.clear();
        inText_ = false;
    }

    void check()
    {
        lineNo_ = 0;
        // Two digits in each part, minutes and seconds up to 59, hours unbounded: "00:01:30"
        // passes, "0:01:30" and "00:75:00" do not.
        static const QRegularExpression time(QStringLiteral("^\\d\\d:[0-5]\\d:[0-5]\\d$"));
        if (course_.type < 1 || course_.type > 4 || course_.name.isEmpty())
            fail(QStringLiteral("the course needs a type from 1 to 4 and a name"));
        if (course_.lessons.isEmpty())
            fail(QStringLiteral("the course has no lesson"));
        for (const ContentLesson& lesson : std::as_const(course_.lessons)) {
            const QString where = QStringLiteral("lesson %1").arg(lesson.number);
            if (lesson.number < 1 || lesson.number > MaxContentNumber)
                fail(where + QStringLiteral(": lesson numbers run from 1 to 99"));
            if (lesson.exercises.isEmpty() || lesson.exercises.size() > MaxExercisesPerLesson)
                fail(where + QStringLiteral(": a lesson holds 1 to 12 exercises"));
            for (const ContentExercise& e : lesson.exercises) {
                const QString at = where + QStringLiteral(" exercise %1").arg(e.number);
                if (e.number < 1 || e.number > MaxContentNumber)
                    fail(at + QStringLiteral(": exercise numbers run from 1 to 99"));
                if (e.text.trimmed().isEmpty())
                    fail(at + QStringLiteral(": no text"));
                if (!time.match(e.tiempo).hasMatch())
                    fail(at + QStringLiteral(": tiempo must read hh:mm:ss"));
                // Only type 4 requires the sound file; for the other types the field may stay
                // empty.
                if (course_.type == 4 && e.mp3.isEmpty())
                    fail(at + QStringLiteral(": a dictation needs its mp3"));
            }
        }
    }

    enum Section { None, Course, Lesson, Exercise };
    QString path_;
    int lineNo_ = 0;
    // The section that the next field belongs to; None until COURSE has been read.
    Section section_ = None;
    // True from a "text:" field to the next line without a bar; while it is set, the last exercise
    // owns textLines_.
    bool inText_ = false;
    QStringList textLines_;
    ContentCourse course_;
};

} // namespace

ContentCourse readCourseFile(const QString& path)
{
    return CourseParser(path).parse();
}

ContentTable readTableFile(const QString& path, const QStringList& expectedColumns)
{
    const QStringList lines = readLines(path);
    // Names and order must both match, because the rows are stored as plain lists whose values are
    // known only by position.
    if (lines.isEmpty() || lines.first().split(QLatin1Char('\t')) != expectedColumns)
        throw ContentError(QStringLiteral("%1:1: the header must read %2")
                               .arg(path, expectedColumns.join(QLatin1Char(' '))));
    ContentTable table;
    table.columns = expectedColumns;
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList values = lines.at(i).split(QLatin1Char('\t'));
        // Empty values count, so "a\t\tb" has three. A blank line has a single empty value and is
        // refused in a table of several columns.
        if (values.size() != expectedColumns.size())
            throw ContentError(QStringLiteral("%1:%2: %3 values expected")
                                   .arg(path).arg(i + 1).arg(expectedColumns.size()));
        table.rows << values;
    }
    return table;
}

QString readLanguageValue(const QString& path, const QString& key)
{
    const QString prefix = key + QStringLiteral(": ");
    for (const QString& line : readLines(path)) {
        // The first matching line wins, and its value is returned untrimmed. The blank after the
        // colon is part of the prefix, so "key:" alone does not count as a line for that key.
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    }
    throw ContentError(QStringLiteral("%1: no \"%2\" line").arg(path, key));
}
