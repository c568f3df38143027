/*
 * Reads and writes the INTRANET messages of one user, whose code goes through UserCode before it
 * reaches a query, so that the teacher's rows are found under a single code. Recipients supplies
 * the codes that Send takes; Inbox turns stored rows back into entries, which EntryText words for
 * the list. Dates are written as ISO text by Send and read back by StoredDate. Database errors are
 * not caught here and reach the caller.
 */
#include "administration/Messaging.h"

#include "core/LanguageLocale.h"
#include "core/Lookups.h"
#include "db/NameCollation.h"
#include "db/Cliente.h"
#include "db/Transaction.h"

namespace Messaging {

int UserCode(int nAlumnoActual)
{
    // 7 stays 7, while 0 and -1 both give -1.
    return nAlumnoActual < 1 ? TeacherCode : nAlumnoActual;
}

QList<Recipient> Recipients(Cliente& cliente, int nAlumnoActual, const QString& teacherText)
{
    const int user = UserCode(nAlumnoActual);
    bool everyone = user == TeacherCode;
    if (!everyone) {
        Recordset config = cliente.ObrirRecordset(QStringLiteral("SELECT MENSAJERIA,MENSA_ALPRO FROM CONFIG"));
        // Without a CONFIG row a student is offered the teacher alone.
        everyone = !config.Eof() && config.Fields(QStringLiteral("MENSAJERIA")).toBool();
    }
    QList<Recipient> list;
    if (everyone) {
        Recordset students = cliente.ObrirRecordset(
            QStringLiteral("SELECT CODIGO,NOMBRE FROM ALUMNOS WHERE CODIGO<>? ORDER BY ")
                + NameCollation::orderBy(QStringLiteral("NOMBRE")),
            {user});
        for (; !students.Eof(); students.MoveNext())
            list.append({students.Fields(QStringLiteral("NOMBRE")).toString().toUpper(),
                         students.Fields(QStringLiteral("CODIGO")).toInt()});
    }
    list.append({teacherText, TeacherCode});
    return list;
}

void Send(Cliente& cliente, int nAlumnoActual, const QList<int>& recipients, const QString& text,
          const QDateTime& when)
{
    // ISO text sorts in order of time, which the ORDER BY FECHA of Inbox relies on.
    const QString stamp = when.toString(Qt::ISODate);
    // A throw from Execute leaves before Commit, so a message never reaches only part of its
    // recipients.
    Transaction transaction(cliente);
    for (int receptor : recipients)
        cliente.Execute(QStringLiteral("INSERT INTO INTRANET (EMISOR, RECEPTOR, FECHA, TEXTO, LEIDO) "
                                       "VALUES (?, ?, ?, ?, 0)"),
                        {UserCode(nAlumnoActual), receptor, stamp, text});
    transaction.Commit();
}

QString Quotation(const QString& sender, const QString& day, const QString& text)
{
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("EMISOR: ") + sender.trimmed() + crlf + QStringLiteral("DÍA: ") + day.trimmed() + crlf
           + QStringLiteral("MENSAJE:") + crlf + text.trimmed() + crlf + QString(40, QLatin1Char('-'));
}

QDateTime StoredDate(const QVariant& value)
{
    // A value that already comes as a date and time is taken as it is; text that is not ISO gives
    // an invalid QDateTime.
    if (value.userType() == QMetaType::QDateTime)
        return value.toDateTime();
    return QDateTime::fromString(value.toString(), Qt::ISODate);
}

QList<Received> Inbox(Cliente& cliente, int nAlumnoActual)
{
    QList<Received> list;
    Recordset rows = cliente.ObrirRecordset(
        QStringLiteral("SELECT CODIGO,EMISOR,FECHA,LEIDO FROM INTRANET WHERE RECEPTOR=? ORDER BY FECHA"),
        {UserCode(nAlumnoActual)});
    for (; !rows.Eof(); rows.MoveNext()) {
        const QString sender = Nom_Alumno(cliente, rows.Fields(QStringLiteral("EMISOR")).toInt());
        // The row itself stays in INTRANET; only its entry is left out.
        if (sender.trimmed().isEmpty())
            continue;
        list.append({rows.Fields(QStringLiteral("CODIGO")).toInt(), sender,
                     StoredDate(rows.Fields(QStringLiteral("FECHA")).Value()),
                     rows.Fields(QStringLiteral("LEIDO")).toBool()});
    }
    return list;
}

bool HasMessages(Cliente& cliente, int nAlumnoActual)
{
    Recordset count = cliente.ObrirRecordset(
        QStringLiteral("SELECT COUNT(CODIGO) AS TOTAL FROM INTRANET WHERE RECEPTOR=?"), {UserCode(nAlumnoActual)});
    // COUNT gives a row even when nothing matches, so the figure decides and not the presence of a
    // row.
    return !count.Eof() && count.Fields(QStringLiteral("TOTAL")).toInt() > 0;
}

QString EntryText(const Received& message)
{
    return message.sender.toUpper() + QStringLiteral(" - DIA ")
           + shownDate(message.when.date());
}

} // namespace Messaging
