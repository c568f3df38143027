/*
 * Sends statements to the server through libpq for Qt's query classes and keeps each answer whole
 * in memory. A plain text goes out in reset; a text with values only has its placeholders numbered
 * in prepare and is sent by exec. Both begin with startStatement, which lets the old answer go,
 * and end in take, which keeps the new one or sets lastError. From then on moving and reading work
 * on answer_ and rows_ alone, until the next statement or the destructor frees them.
 */
#include "db/server/ServerResult.h"

#include "db/server/ArrivingAnswer.h"
#include "db/server/ClientLibrary.h"
#include "db/server/ServerDriver.h"
#include "db/server/ServerValues.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>

namespace {

// A COMMIT (or its other name, END), which a server ends as a ROLLBACK where its transaction
// had failed.
bool endsTransaction(const QString& sql)
{
    // The first word decides, cut at a space and then at a semicolon: "commit;" and "COMMIT WORK"
    // both give COMMIT.
    const QString first = sql.trimmed().section(QLatin1Char(' '), 0, 0).section(QLatin1Char(';'), 0, 0);
    return first.compare(QLatin1String("COMMIT"), Qt::CaseInsensitive) == 0
           || first.compare(QLatin1String("END"), Qt::CaseInsensitive) == 0;
}


// The answer to what was just sent, or nullptr (libpq's words in the session's error) where it
// could not be sent.
PGresult* answerTo(PGconn* on, int sent)
{
    return sent ? ArrivingAnswer::last(on) : nullptr;
}

// A kept statement is known by its text and the types of its values.
QByteArray keyOf(const QByteArray& text, const std::vector<Oid>& types)
{
    // The zero byte ends the text and the types follow as raw Oids, so one text bound once with a
    // bigint and once with a text makes two keys, each with its own prepared statement.
    QByteArray key = text;
    key.append('\0');
    key.append(reinterpret_cast<const char*>(types.data()), qsizetype(types.size() * sizeof(Oid)));
    return key;
}

// The server refuses a kept statement whose rows' shape changed since it was prepared (a column
// added to a table it reads, by another workstation's update): "cached plan must not change
// result type".
bool shapeChanged(const PGresult* answer)
{
    // An answer without an error has no code, hence the null test.
    const char* code = pq().resultErrorField(answer, PG_DIAG_SQLSTATE);
    return code && qstrcmp(code, "0A000") == 0;
}

} // namespace

ServerResult::ServerResult(const ServerDriver* driver) : QSqlResult(driver) {}

ServerResult::~ServerResult()
{
    clear();
}

QVariant ServerResult::handle() const
{
    // The pointer stays owned by this object and dangles once clear() runs, at the next statement
    // at the latest.
    return QVariant::fromValue(static_cast<void*>(answer_));
}

void ServerResult::clear()
{
    // PQclear accepts a null pointer, so this may run before any answer came or twice in a row.
    pq().clear(answer_);
    answer_ = nullptr;
    rows_ = 0;
}

PGconn* ServerResult::session()
{
    const auto* own = static_cast<const ServerDriver*>(driver());
    if (own && own->isOpen())
        return own->session();
    setLastError(own ? own->errorOf(QStringLiteral("Unable to create query"), QSqlError::ConnectionError, nullptr)
                     : QSqlError(QStringLiteral("Unable to create query"), QStringLiteral("no connection"),
                                 QSqlError::ConnectionError));
    return nullptr;
}

// Owns `answer` from here on: kept in answer_ on success, freed on failure once settle has read
// its error. It doesn't free an earlier answer_, so startStatement must have run before.
bool ServerResult::take(PGresult* answer, bool commit)
{
    const auto* own = static_cast<const ServerDriver*>(driver());
    const QSqlError failure = own->settle(answer, commit, QStringLiteral("Unable to create query"), QSqlError::StatementError);
    if (!failure.isValid()) {
        const bool rows = pq().resultStatus(answer) == PGRES_TUPLES_OK;
        answer_ = answer;
        rows_ = rows ? pq().ntuples(answer) : 0;
        setSelect(rows);
        setActive(true);
        return true;
    }
    setLastError(failure);
    pq().clear(answer);
    return false;
}

PGconn* ServerResult::startStatement()
{
    // Done before the session is asked for, so that a closed connection doesn't leave the previous
    // rows readable.
    clear();
    setActive(false);
    setAt(QSql::BeforeFirstRow);
    return session();
}

bool ServerResult::reset(const QString& sql)
{
    PGconn* on = startStatement();
    if (!on)
        return false;
    // sendQuery is the form that takes several commands in one text; those used by exec take a
    // single one.
    return take(answerTo(on, pq().sendQuery(on, sql.toUtf8().constData())), endsTransaction(sql));
}

bool ServerResult::prepare(const QString& sql)
{
    clear();
    setActive(false);
    // Nothing is sent yet, as the types are known only once values are bound: a mistake in the SQL
    // shows at exec.
    prepared_ = ServerValues::numberedPlaceholders(sql, &placeholders_).toUtf8();
    return true;
}

bool ServerResult::exec()
{
    PGconn* on = startStatement();
    if (!on)
        return false;
    const ServerValues::Parameters parameters = ServerValues::parameters(boundValues(), placeholders_);
    if (!parameters.refusal.isEmpty()) {
        setLastError(QSqlError(QStringLiteral("Unable to bind values"), parameters.refusal, QSqlError::StatementError));
        return false;
    }
    const int count = placeholders_;
    const std::vector<Oid>& types = parameters.types;
    const std::vector<const char*>& texts = parameters.values;
    const std::vector<int>& lengths = parameters.lengths;
    const std::vector<int>& formats = parameters.formats;
    SessionStatements& kept = static_cast<const ServerDriver*>(driver())->statements();
    const QByteArray key = keyOf(prepared_, types);
    // Outside a transaction a failure loses nothing: a kept statement refused can be made again.
    const bool outsideTransaction = pq().transactionStatus(on) == PQTRANS_IDLE;
    QByteArray name = kept.nameOf(key);
    // A first run goes unnamed, sparing the extra round trip of a prepare. The name may still be
    // empty after prepareKept succeeds, and the statement then runs unnamed too.
    if (name.isEmpty() && kept.runBefore(key) && !prepareKept(on, key, count, types.data(), &name))
        return false;
    // `name` is captured by reference, so a second call uses the name prepareKept has just made.
    // The closing 0 asks for the rows in text format.
    const auto run = [&] {
        return answerTo(on, name.isEmpty() ? pq().sendQueryParams(on, prepared_.constData(), count, types.data(),
                                                                  texts.data(), lengths.data(), formats.data(), 0)
                                           : pq().sendQueryPrepared(on, name.constData(), count, texts.data(),
                                                                    lengths.data(), formats.data(), 0));
    };
    PGresult* answer = run();
    if (!name.isEmpty() && shapeChanged(answer)) {
        // Forgotten inside a transaction as well: the failure has already aborted it, so nothing
        // is retried and take reports the refusal, but later runs won't use the stale name.
        kept.forget(key);
        if (outsideTransaction) {
            pq().clear(answer);
            if (!prepareKept(on, key, count, types.data(), &name))
                return false;
            answer = run();
        }
    }
    return take(answer);
}

bool ServerResult::prepareKept(PGconn* on, const QByteArray& key, int count, const Oid* types, QByteArray* name)
{
    // Emptied first because exec may pass the name just refused; returning true with it empty
    // means "run unnamed".
    name->clear();
    SessionStatements& kept = static_cast<const ServerDriver*>(driver())->statements();
    if (kept.full()) {
        // Let go between two transactions only, where nothing is lost should it fail.
        if (pq().transactionStatus(on) != PQTRANS_IDLE)
            return true;
        PGresult* done = answerTo(on, pq().sendQuery(on, SessionStatements::letGoAllSql));
        const bool letGo = pq().resultStatus(done) == PGRES_COMMAND_OK;
        pq().clear(done);
        if (!letGo)
            return true;
        // Only after the server confirmed, so that the list and the session's statements stay in
        // step.
        kept.letAllGo();
    }
    const QByteArray made = kept.newName();
    PGresult* prepared = answerTo(on, pq().sendPrepare(on, made.constData(), prepared_.constData(), count, types));
    if (pq().resultStatus(prepared) != PGRES_COMMAND_OK)
        return take(prepared); // a failure: the server's words
    pq().clear(prepared);
    kept.keep(key, made);
    *name = made;
    return true;
}

QVariant ServerResult::data(int field)
{
    const int row = at();
    // Outside the rows or columns the value is an invalid QVariant, while a Null of the server
    // below is a null one that keeps its column's type. Before the first row at() is negative and
    // ends here too.
    if (!answer_ || row < 0 || row >= rows_ || field < 0 || field >= pq().nfields(answer_))
        return {};
    const Oid type = pq().ftype(answer_, field);
    if (pq().getisnull(answer_, row, field))
        return QVariant(QMetaType(ServerValues::typeOf(type)));
    return ServerValues::read(pq().getvalue(answer_, row, field), pq().getlength(answer_, row, field), type,
                              numericalPrecisionPolicy());
}

bool ServerResult::isNull(int field)
{
    const int row = at();
    return !answer_ || row < 0 || row >= rows_ || field < 0 || field >= pq().nfields(answer_)
           || pq().getisnull(answer_, row, field);
}

bool ServerResult::fetch(int row)
{
    // Qt's own fetchNext and fetchPrevious come through here with at() + 1 and at() - 1. A refused
    // row leaves the position as it was: with 3 rows, fetch(3) fails and at() stays 2.
    if (!isActive() || !isSelect() || row < 0 || row >= rows_)
        return false;
    setAt(row);
    return true;
}

bool ServerResult::fetchFirst()
{
    return fetch(0);
}

bool ServerResult::fetchLast()
{
    // With no rows this asks for row -1, which fetch refuses.
    return fetch(rows_ - 1);
}

int ServerResult::size()
{
    // -1 is Qt's answer for an unknown size; a query that found nothing gives 0.
    return isActive() && isSelect() ? rows_ : -1;
}

int ServerResult::numRowsAffected()
{
    // libpq gives the count as text, empty for a command that counts no rows, which toInt reads as
    // 0.
    return answer_ ? QByteArray(pq().cmdTuples(answer_)).toInt() : -1;
}

QSqlRecord ServerResult::record() const
{
    QSqlRecord fields;
    if (!answer_ || !isActive() || !isSelect())
        return fields;
    // The columns come from the answer itself, so a query without rows still describes them.
    for (int i = 0; i < pq().nfields(answer_); ++i)
        fields.append(QSqlField(QString::fromUtf8(pq().fname(answer_, i)),
                                QMetaType(ServerValues::typeOf(pq().ftype(answer_, i)))));
    return fields;
}

// The rows are kept until the statement runs again or goes: a query read to its end keeps
// nothing of the server's busy.
void ServerResult::detachFromResultSet() {}
