#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

class Cliente;

// The rules of the messages between the teacher and the students (table INTRANET), apart
// from the two screens that show them.
namespace Messaging {

// The code that stands for the teacher in EMISOR and RECEPTOR.
inline constexpr int TeacherCode = -1;

// A user's code as messages carry it: every code below 1 (the first-run teacher has 0) is the
// teacher.
int UserCode(int nAlumnoActual);

struct Recipient
{
    QString text;
    int code = TeacherCode;
};

// The recipients offered to the current user, in order: every other student (NOMBRE upper-
// cased, by name) for the teacher, or for a student when CONFIG MENSAJERIA is set; then always
// the teacher entry with `teacherText`.
QList<Recipient> Recipients(Cliente& cliente, int nAlumnoActual, const QString& teacherText);

// Writes one unread INTRANET row per recipient, all of them or none (one transaction).
// Throws DatabaseError when the database refuses a row.
void Send(Cliente& cliente, int nAlumnoActual, const QList<int>& recipients, const QString& text,
          const QDateTime& when = QDateTime::currentDateTime());

// The reply's quotation of a shown message: sender, day, text, each trimmed, then 40 hyphens,
// joined by CR LF.
QString Quotation(const QString& sender, const QString& day, const QString& text);

// One received message as the list shows it.
struct Received
{
    int code = 0;          // INTRANET CODIGO
    QString sender;        // the sender's name as stored ("PROFESOR" for the teacher)
    QDateTime when;
    bool read = false;
};

// The messages addressed to the current user, oldest first; a message whose sender no longer
// exists is left out.
QList<Received> Inbox(Cliente& cliente, int nAlumnoActual);

// Whether INTRANET holds any message for the current user (read or not).
bool HasMessages(Cliente& cliente, int nAlumnoActual);

// The entry text of a received message: sender upper-cased + " - DIA " + the short date.
QString EntryText(const Received& message);

// FECHA as stored (ISO 8601) to a date and time.
QDateTime StoredDate(const QVariant& value);

} // namespace Messaging
