#include "db/server/ServerConnection.h"

#include "db/DatabaseEngine.h"
#include "db/server/BoundedSession.h"
#include "db/server/ClientLibrary.h"
#include "db/server/ServerDriver.h"
#include "db/Statements.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>

#include <algorithm>
#include <chrono>

namespace {

// A value for libpq's key=value form.
QString conninfoValue(const QString& value)
{
    QString escaped = value;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

// libpq's words on an address it cannot read or use quote the address, or the part it stumbled
// on ("... in URI: "postgresql://user:password@[::1/db""), which may hold the password and
// quotes of its own: they are kept up to the first quoted text that is not the one character of
// punctuation libpq itself quotes (a "]", "=", ":" or "/" it looked for), and that is left out
// with everything after it.
QString withoutAddressText(const QString& said)
{
    static const QString own = QStringLiteral("]=:/");
    QString kept;
    for (qsizetype i = 0; i < said.size(); ++i) {
        if (said.at(i) != u'"') {
            kept += said.at(i);
            continue;
        }
        if (i + 2 < said.size() && own.contains(said.at(i + 1)) && said.at(i + 2) == u'"') {
            kept += said.mid(i, 3);
            i += 2;
            continue;
        }
        return kept + QStringLiteral("\"…\"");
    }
    return kept;
}

// A connection that takes longer is given up (libpq's connect_timeout) unless the URI says
// otherwise.
constexpr int DefaultConnectSeconds = 10;

// What the program sets unless the URI says otherwise: a server that does not answer is given
// up on within seconds instead of the network's minutes (a connection that takes too long, a
// link cut under an idle session or under data on its way), and the server's list of sessions
// names the workstation each comes from.
QList<std::pair<QString, QString>> defaults()
{
    // The server keeps 63 bytes of a name.
    const QString name = QStringLiteral("pulsoria %1").arg(QSysInfo::machineHostName()).left(63);
    return {{QStringLiteral("connect_timeout"), QString::number(DefaultConnectSeconds)},
            {QStringLiteral("keepalives"), QStringLiteral("1")},
            {QStringLiteral("keepalives_idle"), QStringLiteral("10")},
            {QStringLiteral("keepalives_interval"), QStringLiteral("5")},
            {QStringLiteral("keepalives_count"), QStringLiteral("3")},
            {QStringLiteral("tcp_user_timeout"), QStringLiteral("10000")},
            {QStringLiteral("application_name"), name.trimmed()}};
}

// What every session of the program reads and writes by, given to the server in the
// connection's options, which stand above whatever the database or the login's role sets by
// default (ALTER DATABASE/ROLE ... SET): every workstation logs in with one role, which may
// change its own defaults, and none of them may change what a session reads (numbers to the
// last digit, backslashes in texts, dates, times) or whether it can write, wait for a lock or stay
// idle. A workstation's session waits on the server by the program's own bounds
// (AnswerDeadline, LongWork, lock_timeout), never by one the server would cut. The work
// session's search path and lock wait are its own (Open); others look in the catalogue alone.
// Each is name=value, a space in a value escaped with a backslash as the server reads them.
constexpr const char* PinnedSettings[] = {
    "extra_float_digits=3",
    "standard_conforming_strings=on",
    "default_transaction_read_only=off",
    "default_transaction_isolation=read\\ committed",
    "row_security=on",
    "statement_timeout=0",
    "idle_in_transaction_session_timeout=0",
    "search_path=pg_catalog",
    "client_min_messages=warning",
    "client_encoding=UTF8",
    "DateStyle=ISO,YMD",
    "IntervalStyle=postgres",
    "TimeZone=UTC",
};

// libpq's `options` of every session: the address's own (or PGOPTIONS where it gives none),
// then the program's settings, which win (the last of a name is the one the server keeps).
QString optionsWith(const QString& given)
{
    QStringList all;
    if (!given.trimmed().isEmpty())
        all << given.trimmed();
    for (const char* setting : PinnedSettings)
        all << QStringLiteral("-c ") + QLatin1String(setting);
    // A lock waited for longer than an answer is a lock held, whatever the session is.
    all << QStringLiteral("-c lock_timeout=%1").arg(ServerConnection::AnswerBoundMs);
    return all.join(QLatin1Char(' '));
}

// PostgreSQL 14 ends a session idle past idle_session_timeout, a setting older servers refuse
// to be given: asked where the server has it, as a statement. A session of the program is idle
// for as long as its user leaves it, the mark's all its life.
constexpr char KeepIdleSessionSql[] =
    "SELECT set_config(name, '0', false) FROM pg_settings WHERE name = 'idle_session_timeout'";

// libpq's ping logs in as a connection does, and a server counts a wrong stored password it
// sends as a failed login. Without a password (none given, and a password file that cannot
// exist) the session ends when the server asks for one, which the server does not count, and
// its asking is all a ping needs to hear.
constexpr char PingWithoutPassword[] = " password='' passfile='/dev/null/none'";

// Where the driver of a connection keeps how long it waits for one answer.
constexpr char AnswerBoundProperty[] = "pulsoriaAnswerBoundMs";
// Where it keeps the address it was made with.
constexpr char OptionsProperty[] = "pulsoriaServerOptions";

} // namespace

ServerConnection::ServerConnection(const QString& uri) : uri_(uri.trimmed())
{
    const ClientLibrary* pq = ClientLibrary::get();
    if (!pq) {
        problem_ = QStringLiteral("The PostgreSQL client library (package libpq5) is not installed.");
        fault_ = DatabaseError::ServerClientMissing;
        return;
    }
    char* error = nullptr;
    PQconninfoOption* options = pq->conninfoParse(uri_.toUtf8().constData(), &error);
    if (!options) {
        problem_ = QStringLiteral("The server address cannot be read: %1")
                       .arg(error ? withoutAddressText(QString::fromUtf8(error).trimmed()) : QStringLiteral("out of memory"));
        pq->freemem(error);
        fault_ = DatabaseError::ServerAddressUnusable;
        return;
    }
    QHash<QString, QString> given;
    for (PQconninfoOption* o = options; o->keyword; ++o)
        if (o->val && *o->val)
            given.insert(QString::fromUtf8(o->keyword), QString::fromUtf8(o->val));
    pq->conninfoFree(options);

    if (given.contains(QStringLiteral("password"))) {
        problem_ = QStringLiteral("The server address holds a password; the password belongs in the "
                                  "password file (~/.pgpass or PGPASSFILE), not in the settings.");
        fault_ = DatabaseError::ServerAddressPassword;
    }
    // The whole address as libpq's key=value text, as every session of the program is made with.
    QStringList conninfo;
    // The program's own options, and texts in UTF-8 whatever the address or PGCLIENTENCODING says
    // (libpq's own setting would stand above the options).
    for (auto it = given.cbegin(); it != given.cend(); ++it)
        if (it.key() != QLatin1String("password") && it.key() != QLatin1String("options")
            && it.key() != QLatin1String("client_encoding"))
            conninfo << it.key() + QLatin1Char('=') + conninfoValue(it.value());
    conninfo << QStringLiteral("client_encoding='UTF8'");
    for (const auto& [key, value] : defaults())
        if (!given.contains(key))
            conninfo << key + QLatin1Char('=') + conninfoValue(value);
    conninfo << QStringLiteral("options=")
                    + conninfoValue(optionsWith(given.value(QStringLiteral("options"), qEnvironmentVariable("PGOPTIONS"))));
    options_ = conninfo.join(QLatin1Char(' '));
    // libpq waits without an end for 0 or less; the program never does.
    if (const int seconds = given.value(QStringLiteral("connect_timeout")).toInt(); seconds > 0)
        connectSeconds_ = std::max(2, seconds);
    else
        connectSeconds_ = DefaultConnectSeconds;

    // libpq's defaults (environment, local socket) stand where the URI names nothing.
    const QString host = given.value(QStringLiteral("host"), qEnvironmentVariable("PGHOST", QStringLiteral("localhost")));
    const QString port = given.value(QStringLiteral("port"), qEnvironmentVariable("PGPORT"));
    const QString database = given.value(QStringLiteral("dbname"), qEnvironmentVariable("PGDATABASE"));
    // Each host with its port ("a:5432,b:5433/pulsoria"; one port given serves every host).
    const QStringList hosts = host.split(QLatin1Char(','));
    const QStringList ports = port.isEmpty() ? QStringList() : port.split(QLatin1Char(','));
    QStringList named;
    for (qsizetype i = 0; i < hosts.size(); ++i) {
        const QString itsPort = ports.size() == 1 ? ports.first() : ports.value(i);
        named << hosts.at(i).trimmed() + (itsPort.trimmed().isEmpty() ? QString() : QLatin1Char(':') + itsPort.trimmed());
    }
    displayName_ = named.join(QLatin1Char(',')) + (database.isEmpty() ? QString() : QLatin1Char('/') + database);
}

QString ServerConnection::SchemaFor(const QString& path)
{
    QString name = QFileInfo(path).completeBaseName().toLower();
    static const QRegularExpression other(QStringLiteral("[^a-z0-9_]"));
    name.replace(other, QStringLiteral("_"));
    if (name.isEmpty() || name.at(0).isDigit())
        name.prepend(QLatin1Char('p'));
    return name;
}

QByteArray ServerConnection::Options(int connectSeconds) const
{
    // The last value of a key is the one libpq keeps.
    return (connectSeconds > 0 ? options_ + QStringLiteral(" connect_timeout='%1'").arg(connectSeconds) : options_)
        .toUtf8();
}

int ServerConnection::Ping(int connectSeconds) const
{
    return PingAt(Options(connectSeconds));
}

int ServerConnection::PingAt(const QByteArray& options)
{
    return ClientLibrary::get()->ping((options + PingWithoutPassword).constData());
}

int ServerConnection::AnswerBoundOf(const QSqlDriver* driver)
{
    const int bound = driver ? driver->property(AnswerBoundProperty).toInt() : 0;
    return bound > 0 ? bound : AnswerBoundMs;
}

QByteArray ServerConnection::OptionsOf(const QSqlDriver* driver)
{
    return driver ? driver->property(OptionsProperty).toByteArray() : QByteArray();
}

QSqlDatabase ServerConnection::Open(const QString& connectionName, const QString& schema, int lockTimeoutMs,
                                    int answerBoundMs, int budgetMs) const
{
    if (!IsValid())
        throw AddressError();
    // The program's own session (within the bound in all however many addresses the name has,
    // its login sent once and a refusal told by its code) is the connection itself: its
    // statements go over it through the program's driver, so the connection is that one login.
    PGconn* made = connectSession(budgetMs > 0 ? budgetMs : ConnectSeconds() * 1000, {});
    QSqlDatabase db = QSqlDatabase::addDatabase(new ServerDriver(made), connectionName);
    const auto dropUnopened = qScopeGuard([&] {
        if (!db.isOpen()) {
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(connectionName);
        }
    });
    if (!db.open())
        throw DatabaseError(DatabaseError::ServerNotReady,
                            QStringLiteral("The server %1 ended the session it had just let in: %2")
                                .arg(displayName_, db.lastError().databaseText().trimmed()));
    DatabaseEngine::server().attach(db);
    db.driver()->setProperty(AnswerBoundProperty, answerBoundMs);
    db.driver()->setProperty(OptionsProperty, Options());
    try {
        // In one round trip: an idle session kept (KeepIdleSessionSql), the schema's tables
        // first, lock waits bounded, the server's notices (what a DROP ... CASCADE took along)
        // kept from the user, and texts and dates in the forms the driver reads (the options
        // set them too; these stand whatever an address's own options say).
        Statements::run(db, QLatin1String(KeepIdleSessionSql)
                                + QStringLiteral("; SET search_path TO %1; SET lock_timeout = %2; "
                                           "SET client_min_messages = warning; SET client_encoding = 'UTF8'; "
                                           "SET DateStyle = ISO")
                                .arg(Statements::quoted(schema))
                                .arg(qMax(1, lockTimeoutMs)));
    } catch (...) {
        db.close();
        throw;
    }
    return db;
}

PGconn* ServerConnection::Connect(int budgetMs, const std::function<bool()>& stop) const
{
    PGconn* made = connectSession(budgetMs, stop);
    // The one setting an option cannot carry, in the session's first round trip.
    BoundedSession::Wait waited = BoundedSession::Wait::Failed;
    PGresult* answer = nullptr;
    if (pq().sendQuery(made, KeepIdleSessionSql))
        answer = BoundedSession::answer(made, BoundedSession::Clock::now() + std::chrono::milliseconds(AnswerBoundMs),
                                        &waited, stop);
    const bool kept = pq().resultStatus(answer) == PGRES_TUPLES_OK;
    pq().clear(answer);
    if (kept)
        return made;
    const bool unanswered = waited == BoundedSession::Wait::Silent || waited == BoundedSession::Wait::Stopped;
    const QString detail = unanswered ? QStringLiteral("no answer within %1 ms").arg(AnswerBoundMs)
                                      : QString::fromUtf8(pq().errorMessage(made)).trimmed();
    pq().finish(made);
    if (unanswered)
        throw DatabaseError(DatabaseError::ServerUnreachable,
                            QStringLiteral("The server %1 cannot be reached: %2").arg(displayName_, detail));
    throw DatabaseError(DatabaseError::ServerNotReady,
                        QStringLiteral("The server %1 ended the session it had just let in: %2").arg(displayName_, detail));
}

PGconn* ServerConnection::connectSession(int budgetMs, const std::function<bool()>& stop) const
{
    if (!IsValid())
        throw AddressError();
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(budgetMs);
    const auto leftMs = [&] {
        return int(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
    };
    const int addressMs = ReconnectSeconds * 1000;
    QString detail;
    bool timedOut = false;
    if (PGconn* made = BoundedSession::connect(Options(), leftMs(), addressMs, &detail, &timedOut, stop))
        return made;
    // A refusal of the server is told by its code, and not tried again here (a later connect's
    // part: BoundedSession::connect). Without the server's
    // word, where there is time for one, a ping tells whether it answers now (a connection that
    // failed at once met a server that answers, or an address that refuses), and a server that
    // accepts connections now gets one more try: its refusal was its last moment of starting up.
    int ping = PQPING_NO_RESPONSE;
    if (!BoundedSession::lastCodeIn(detail).isEmpty()) {
        ping = PQPING_OK;
    } else if (!timedOut && !(stop && stop()) && leftMs() >= addressMs) {
        ping = Ping(ReconnectSeconds);
        if (ping == PQPING_OK && leftMs() > 0)
            if (PGconn* made = BoundedSession::connect(Options(), leftMs(), addressMs, &detail, &timedOut, stop))
                return made;
    }
    throw ConnectionFailure(detail, ping);
}

DatabaseError ServerConnection::ConnectionFailure(const QString& given, int ping) const
{
    // libpq's words on one line, as the program writes an event to standard error: its lines
    // (one per address tried, a refusal's code) joined, its LOCATION lines (where in the
    // server's source a refusal was made) left out.
    QStringList lines;
    for (const QString& line : given.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (!line.trimmed().isEmpty() && !line.trimmed().startsWith(QLatin1String("LOCATION:")))
            lines << line.trimmed();
    const QString detail = lines.join(QStringLiteral("; "));
    switch (ping) {
    case PQPING_OK:
        return refusal(detail);
    case PQPING_REJECT:
        return DatabaseError(DatabaseError::ServerNotReady,
                             QStringLiteral("The server %1 is starting up or shutting down: %2").arg(displayName_, detail));
    case PQPING_NO_ATTEMPT:
        return DatabaseError(DatabaseError::ServerAddressUnusable,
                             QStringLiteral("The server address %1 cannot be used: %2")
                                 .arg(displayName_, withoutAddressText(detail)));
    default:
        return DatabaseError(DatabaseError::ServerUnreachable,
                             QStringLiteral("The server %1 cannot be reached: %2").arg(displayName_, detail));
    }
}

DatabaseError ServerConnection::refusal(const QString& detail) const
{
    const QString code = BoundedSession::lastCodeIn(detail);
    const auto error = [&](int number, const char* what) {
        return DatabaseError(number, QStringLiteral("The server %1 %2: %3").arg(displayName_, QLatin1String(what), detail));
    };
    if (code == QLatin1String("53300"))
        return error(DatabaseError::ServerFull, "has no connection slot left");
    if (code == QLatin1String("57P03"))
        return error(DatabaseError::ServerNotReady, "is starting up or shutting down");
    if (code == QLatin1String("3D000"))
        return error(DatabaseError::ServerDatabaseMissing, "has no database of that name");
    // The password refused, by the server or by a directory it asks (which words it the same
    // whether the password was wrong or the directory out of reach).
    if (BoundedSession::passwordRefusedIn(detail))
        return code == QLatin1String("28P01")
                   ? error(DatabaseError::ServerLoginRefused, "refused the password")
                   : error(DatabaseError::ServerDirectoryRefused, "refused the login (the password, or the directory "
                                                                  "that checks it)");
    // Any other refusal of the login: the server's access rules (pg_hba.conf) for this address,
    // user and database, a role that may not log in.
    if (code.startsWith(QLatin1String("28")))
        return error(DatabaseError::ServerAddressRefused, "admits no connection from this address for that user");
    // A cause of the server's own (not accepting connections, CONNECT taken away, out of
    // memory), or none told: in the server's words.
    return error(DatabaseError::ServerRefused, "refused the connection");
}
