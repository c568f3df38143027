#include "db/server/ServerResult.h"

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
    const QString first = sql.trimmed().section(QLatin1Char(' '), 0, 0).section(QLatin1Char(';'), 0, 0);
    return first.compare(QLatin1String("COMMIT"), Qt::CaseInsensitive) == 0
           || first.compare(QLatin1String("END"), Qt::CaseInsensitive) == 0;
}

} // namespace

ServerResult::ServerResult(const ServerDriver* driver) : QSqlResult(driver) {}

ServerResult::~ServerResult()
{
    clear();
}

QVariant ServerResult::handle() const
{
    return QVariant::fromValue(static_cast<void*>(answer_));
}

void ServerResult::clear()
{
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
    return take(pq().exec(on, sql.toUtf8().constData()), endsTransaction(sql));
}

bool ServerResult::prepare(const QString& sql)
{
    clear();
    setActive(false);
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
    return take(pq().execParams(on, prepared_.constData(), placeholders_, parameters.types.data(),
                                parameters.values.data(), parameters.lengths.data(), parameters.formats.data(), 0));
}

QVariant ServerResult::data(int field)
{
    const int row = at();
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
    return fetch(rows_ - 1);
}

int ServerResult::size()
{
    return isActive() && isSelect() ? rows_ : -1;
}

int ServerResult::numRowsAffected()
{
    return answer_ ? QByteArray(pq().cmdTuples(answer_)).toInt() : -1;
}

QSqlRecord ServerResult::record() const
{
    QSqlRecord fields;
    if (!answer_ || !isActive() || !isSelect())
        return fields;
    for (int i = 0; i < pq().nfields(answer_); ++i)
        fields.append(QSqlField(QString::fromUtf8(pq().fname(answer_, i)),
                                QMetaType(ServerValues::typeOf(pq().ftype(answer_, i)))));
    return fields;
}

// The rows are kept until the statement runs again or goes: a query read to its end keeps
// nothing of the server's busy.
void ServerResult::detachFromResultSet() {}
