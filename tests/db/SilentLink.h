#pragma once

// A link between the program and the test server that a test can make go silent, as a router
// or proxy in between that answers for both ends but passes nothing on: every connection made to
// its port is taken and carried to the server both ways until silence(true); from then on
// nothing passes either way and nothing is closed (the kernel still acknowledges what each end
// sends, so neither keepalives nor tcp_user_timeout notice anything), new connections included,
// until silence(false). With holdNew(true) only new connections are taken and left unanswered
// (a server that hangs for whoever connects now), while those made before are carried on. With
// holdCloses(true) a connection the server closes is closed on the server's side only, the
// program's left open (what it was sent before still passed), until holdCloses(false). It
// counts the connections it has taken, and those on which the program sent anything (a login, or
// its request to encrypt first): a connection closed before its first word asked nothing.

#include "LoopbackSockets.h"

#include <QString>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

class SilentLink
{
public:
    // The server at 127.0.0.1:`serverPort`.
    explicit SilentLink(int serverPort) : serverPort_(serverPort)
    {
        listener_ = LoopbackSockets::listen(&port_);
        if (port_ == 0)
            return;
        carrier_ = std::thread([this] { carry(); });
    }
    ~SilentLink()
    {
        stop_ = true;
        if (carrier_.joinable())
            carrier_.join();
        for (const Pair& pair : pairs_) {
            ::close(pair.program);
            ::close(pair.server);
        }
        for (const int held : held_)
            ::close(held);
        for (const int program : closing_)
            ::close(program);
        ::close(listener_);
    }
    SilentLink(const SilentLink&) = delete;
    SilentLink& operator=(const SilentLink&) = delete;

    // 0 when the link could not be made.
    int port() const { return port_; }
    void silence(bool silent) { silent_ = silent; }
    void holdNew(bool hold) { holdNew_ = hold; }
    void holdCloses(bool hold) { holdCloses_ = hold; }
    // Connections the server has closed whose close is held back now.
    int closesHeld() const { return closesHeld_; }
    int connectionsTaken() const { return taken_; }
    int connectionsSpokenOn() const { return spokenOn_; }

private:
    struct Pair
    {
        int program;
        int server;
        bool spoke = false;
    };

    int connectToServer() const { return LoopbackSockets::connect(serverPort_); }

    // Passes what one end sent to the other; false when either end has closed (*closed: the
    // end read from). *carried tells that something was passed.
    static bool pass(int from, int to, bool* carried = nullptr, bool* closed = nullptr)
    {
        char buffer[65536];
        const ssize_t got = ::read(from, buffer, sizeof buffer);
        if (got <= 0) {
            if (closed)
                *closed = true;
            return false;
        }
        if (carried)
            *carried = true;
        for (ssize_t sent = 0; sent < got;) {
            const ssize_t wrote = ::send(to, buffer + sent, size_t(got - sent), MSG_NOSIGNAL);
            if (wrote <= 0)
                return false;
            sent += wrote;
        }
        return true;
    }

    void carry()
    {
        while (!stop_) {
            if (!holdCloses_ && !closing_.empty()) {
                for (const int program : closing_)
                    ::close(program);
                closing_.clear();
                closesHeld_ = 0;
            }
            std::vector<pollfd> watched{{listener_, POLLIN, 0}};
            if (!silent_)
                for (const Pair& pair : pairs_) {
                    watched.push_back({pair.program, POLLIN, 0});
                    watched.push_back({pair.server, POLLIN, 0});
                }
            if (::poll(watched.data(), watched.size(), 50) <= 0)
                continue;
            if (watched[0].revents & POLLIN) {
                const int program = ::accept(listener_, nullptr, nullptr);
                if (program >= 0)
                    ++taken_;
                if (program >= 0 && holdNew_) {
                    held_.push_back(program);
                    continue;
                }
                const int server = program >= 0 ? connectToServer() : -1;
                if (server >= 0)
                    pairs_.push_back({program, server});
                else if (program >= 0)
                    ::close(program);
            }
            for (std::size_t i = 1; i < watched.size(); i += 2) {
                Pair& pair = pairs_[(i - 1) / 2];
                bool open = true;
                if (watched[i].revents) {
                    const bool spokeBefore = pair.spoke;
                    open = pass(pair.program, pair.server, &pair.spoke);
                    if (pair.spoke && !spokeBefore)
                        ++spokenOn_;
                }
                bool serverClosed = false;
                if (open && watched[i + 1].revents)
                    open = pass(pair.server, pair.program, nullptr, &serverClosed);
                if (!open) {
                    if (serverClosed && holdCloses_) {
                        closing_.push_back(pair.program);
                        closesHeld_ = int(closing_.size());
                    } else {
                        ::close(pair.program);
                    }
                    ::close(pair.server);
                    pair = {-1, -1};
                }
            }
            std::erase_if(pairs_, [](const Pair& pair) { return pair.program < 0; });
        }
    }

    int serverPort_;
    int listener_ = -1;
    int port_ = 0;
    std::vector<Pair> pairs_;
    std::vector<int> held_;
    std::atomic<bool> silent_{false};
    std::atomic<bool> holdNew_{false};
    std::atomic<bool> holdCloses_{false};
    std::vector<int> closing_;
    std::atomic<int> closesHeld_{0};
    std::atomic<int> taken_{0};
    std::atomic<int> spokenOn_{0};
    std::atomic<bool> stop_{false};
    std::thread carrier_;
};
