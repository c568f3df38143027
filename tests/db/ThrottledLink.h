#pragma once

// A slow link between the program and the test server, as a school's line to a server elsewhere:
// every connection made to its port is carried to the server, what the server sends passed on at
// no more than `bytesPerSecond` (0: as fast as it comes), until it stalls (stallAfter): from then
// on it passes nothing more from the server (a server gone silent in the middle of an answer),
// on any connection, until it is let go on (stallAfter(-1)). It reads
// what the program sends as the server does (the connection must not be encrypted: the address
// asks sslmode=disable and gssencmode=disable, see `address`) and keeps the statements: the
// texts sent to be run at once or parsed (with the name they are kept under, empty for an
// unnamed one), and each execution of a parsed one with its values.

#include "LoopbackSockets.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

class ThrottledLink
{
public:
    // What the program sent on the link's `connection`-th connection: a text run at once ('Q'),
    // parsed ('P', under `name`), or the statement parsed under `name` executed ('B': its text,
    // and its values as sent).
    struct Sent
    {
        int connection;
        char kind;
        QByteArray name;
        QByteArray text;
        QByteArray values;
    };

    // The server at 127.0.0.1:`serverPort`.
    ThrottledLink(int serverPort, int bytesPerSecond) : serverPort_(serverPort), rate_(bytesPerSecond)
    {
        listener_ = LoopbackSockets::listen(&port_);
        if (port_ == 0)
            return;
        acceptor_ = std::thread([this] { accept(); });
    }
    ~ThrottledLink()
    {
        stop_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        if (acceptor_.joinable())
            acceptor_.join();
        {
            const std::lock_guard<std::mutex> hold(mutex_);
            for (const auto& pair : pairs_) {
                ::shutdown(pair->program, SHUT_RDWR);
                ::shutdown(pair->server, SHUT_RDWR);
            }
        }
        for (const auto& pair : pairs_) {
            pair->up.join();
            pair->down.join();
            ::close(pair->program);
            ::close(pair->server);
        }
        ::close(listener_);
    }
    ThrottledLink(const ThrottledLink&) = delete;
    ThrottledLink& operator=(const ThrottledLink&) = delete;

    // 0 when the link could not be made.
    int port() const { return port_; }
    // Stalls once `bytes` more have passed from the server (0: at once); -1 goes on.
    void stallAfter(qint64 bytes)
    {
        const std::lock_guard<std::mutex> hold(mutex_);
        stallAt_ = bytes < 0 ? -1 : passed_ + bytes;
        stalledSince_.reset();
    }
    // When it stalled; empty while it passes everything.
    std::optional<std::chrono::steady_clock::time_point> stalledSince() const
    {
        const std::lock_guard<std::mutex> hold(mutex_);
        return stalledSince_;
    }

    // `server` (a libpq URI of the test server) reached through this link instead, unencrypted.
    QString address(const QString& server) const
    {
        static const QRegularExpression authority(QStringLiteral("^postgres(?:ql)?://[^/?]*([^?]*)(\\?.*)?$"));
        const QRegularExpressionMatch parts = authority.match(server);
        const QString query = parts.captured(2);
        return QStringLiteral("postgresql://127.0.0.1:%1%2%3sslmode=disable&gssencmode=disable")
            .arg(port_)
            .arg(parts.captured(1).isEmpty() ? QStringLiteral("/") : parts.captured(1))
            .arg(query.isEmpty() ? QStringLiteral("?") : query + QLatin1Char('&'));
    }

    // Connections the server has closed.
    int closedByServer() const { return closedByServer_; }

    QList<Sent> sent() const
    {
        const std::lock_guard<std::mutex> hold(mutex_);
        return sent_;
    }
    // How often the text `text` was sent to be run at once or parsed, and parsed under a name.
    int timesSent(const QByteArray& text) const { return count([&](const Sent& s) { return s.kind != 'B' && s.text == text; }); }
    int timesKept(const QByteArray& text) const
    {
        return count([&](const Sent& s) { return s.kind == 'P' && !s.name.isEmpty() && s.text == text; });
    }
    // How often a statement of that text was executed after it was parsed under a name.
    int timesExecutedKept(const QByteArray& text) const
    {
        return count([&](const Sent& s) { return s.kind == 'B' && !s.name.isEmpty() && s.text == text; });
    }

private:
    struct Pair
    {
        int program = -1;
        int server = -1;
        std::thread up, down;
    };

    template <typename Test>
    int count(Test test) const
    {
        const QList<Sent> all = sent();
        return int(std::count_if(all.begin(), all.end(), test));
    }

    int connectToServer() const { return LoopbackSockets::connect(serverPort_); }

    static bool sendAll(int to, const char* bytes, size_t size)
    {
        for (size_t sent = 0; sent < size;) {
            const ssize_t wrote = ::send(to, bytes + sent, size - sent, MSG_NOSIGNAL);
            if (wrote <= 0)
                return false;
            sent += size_t(wrote);
        }
        return true;
    }

    void accept()
    {
        while (!stop_) {
            const int program = ::accept(listener_, nullptr, nullptr);
            if (program < 0)
                return;
            const int server = connectToServer();
            if (server < 0) {
                ::close(program);
                continue;
            }
            auto pair = std::make_unique<Pair>();
            pair->program = program;
            pair->server = server;
            const int connection = int(pairs_.size());
            pair->up = std::thread([this, program, server, connection] { carryUp(program, server, connection); });
            pair->down = std::thread([this, program, server] { carryDown(server, program); });
            const std::lock_guard<std::mutex> hold(mutex_);
            pairs_.push_back(std::move(pair));
        }
    }

    // The program's messages, passed on as they come and read on the way.
    void carryUp(int program, int server, int connection)
    {
        QHash<QByteArray, QByteArray> parsed; // by name ("" the unnamed statement)
        QByteArray pending;
        bool started = false; // past the start-up message, whose messages carry no kind
        char buffer[65536];
        for (;;) {
            const ssize_t got = ::read(program, buffer, sizeof buffer);
            if (got <= 0 || !sendAll(server, buffer, size_t(got)))
                break;
            pending.append(buffer, got);
            for (;;) {
                const int head = started ? 1 : 0;
                if (pending.size() < head + 4)
                    break;
                quint32 length = 0;
                std::memcpy(&length, pending.constData() + head, 4);
                length = ntohl(length);
                if (pending.size() < qsizetype(head + length))
                    break;
                if (!started) {
                    quint32 code = 0;
                    std::memcpy(&code, pending.constData() + 4, 4);
                    started = ntohl(code) == 196608; // protocol 3.0: the start-up message itself
                } else {
                    note(connection, pending.at(0), pending.mid(5, length - 4), parsed);
                }
                pending.remove(0, head + length);
            }
        }
        ::shutdown(server, SHUT_WR);
    }

    void note(int connection, char kind, const QByteArray& body, QHash<QByteArray, QByteArray>& parsed)
    {
        Sent sent{connection, kind, {}, {}, {}};
        if (kind == 'Q') {
            sent.text = body.left(body.indexOf('\0'));
        } else if (kind == 'P') {
            const QList<QByteArray> fields = body.split('\0');
            sent.name = fields.value(0);
            sent.text = fields.value(1);
            parsed.insert(sent.name, sent.text);
        } else if (kind == 'B') {
            // The portal's name, the statement's, then the values with their formats.
            const qsizetype statement = body.indexOf('\0') + 1;
            const qsizetype values = body.indexOf('\0', statement) + 1;
            sent.name = body.mid(statement, values - 1 - statement);
            sent.text = parsed.value(sent.name);
            sent.values = body.mid(values);
        } else {
            return;
        }
        const std::lock_guard<std::mutex> hold(mutex_);
        sent_.append(sent);
    }

    bool stalled()
    {
        const std::lock_guard<std::mutex> hold(mutex_);
        if (stallAt_ < 0 || passed_ < stallAt_)
            return false;
        if (!stalledSince_)
            stalledSince_ = std::chrono::steady_clock::now();
        return true;
    }

    // The server's messages, at the link's pace.
    void carryDown(int server, int program)
    {
        const size_t step = rate_ > 0 ? size_t(std::max(512, rate_ / 50)) : 65536;
        std::vector<char> buffer(step);
        for (;;) {
            const ssize_t got = ::read(server, buffer.data(), step);
            if (got <= 0) {
                if (got == 0)
                    ++closedByServer_;
                break;
            }
            while (stalled() && !stop_)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (stop_ || !sendAll(program, buffer.data(), size_t(got)))
                break;
            {
                const std::lock_guard<std::mutex> hold(mutex_);
                passed_ += got;
            }
            if (rate_ > 0)
                std::this_thread::sleep_for(std::chrono::microseconds(got * 1'000'000LL / rate_));
        }
        ::shutdown(program, SHUT_WR);
    }

    int serverPort_;
    int rate_;
    int listener_ = -1;
    int port_ = 0;
    std::thread acceptor_;
    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<Pair>> pairs_;
    QList<Sent> sent_;
    qint64 passed_ = 0;   // bytes passed from the server, every connection's
    qint64 stallAt_ = -1; // where it stalls; -1: never
    std::optional<std::chrono::steady_clock::time_point> stalledSince_;
    std::atomic<int> closedByServer_{0};
    std::atomic<bool> stop_{false};
};
