#pragma once

// The server pass's own cluster (tests/pass-cluster: the throw-away one pg_virtualenv made for
// this run, on this machine), the only server a test may stop, start or signal, and only through
// this: `signal` reaches its postmaster and the processes the postmaster started, nothing else
// (a number the server gives, such as pg_backend_pid(), is another host's or another PID
// namespace's where the server is not this one). Header-only: any test includes
// "support/PassCluster.h".

#include "support/OwnChild.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <utility>

class PassCluster
{
public:
    // The pass's cluster; none (found() false, why() says) where libpq's environment names none.
    static PassCluster find()
    {
        PassCluster cluster;
        QProcess named;
        named.start(QStringLiteral(PULSORIA_SOURCE_DIR "/tests/pass-cluster"), {});
        if (!named.waitForFinished(10000)) {
            named.kill();
            named.waitForFinished();
            cluster.why_ = QStringLiteral("tests/pass-cluster did not answer");
            return cluster;
        }
        const QStringList lines = QString::fromLocal8Bit(named.readAllStandardOutput()).split(QLatin1Char('\n'));
        if (named.exitStatus() != QProcess::NormalExit || named.exitCode() != 0 || lines.size() < 3) {
            cluster.why_ = QString::fromLocal8Bit(named.readAllStandardError()).trimmed();
            return cluster;
        }
        cluster.name_ = {lines.at(0), lines.at(1)};
        cluster.dataFolder_ = lines.at(2);
        return cluster;
    }

    bool found() const { return !name_.isEmpty(); }
    QString why() const { return why_; }

    // pg_ctlcluster's "start", or "stop" (fast). Whether it did it.
    bool does(const QString& action) const
    {
        if (!found())
            return false;
        QStringList arguments = name_;
        arguments << action;
        if (action == QLatin1String("stop"))
            arguments << QStringLiteral("-m") << QStringLiteral("fast");
        return QProcess::execute(QStringLiteral("pg_ctlcluster"), arguments) == 0;
    }

    // Its postmaster, 0 when it is not running. The number in its postmaster.pid counts only
    // while that process works in the cluster's data folder: a server that ended may have left it
    // to another program.
    pid_t postmaster() const
    {
        if (!found())
            return 0;
        QFile pidFile(dataFolder_ + QStringLiteral("/postmaster.pid"));
        if (!pidFile.open(QIODevice::ReadOnly))
            return 0;
        const pid_t pid = std::max(0, QString::fromLatin1(pidFile.readLine()).trimmed().toInt());
        return pid > 0 && worksInDataFolder(pid) ? pid : 0;
    }

    // The processes the postmaster has started, with what they say they are (their titles: "...
    // checkpointer").
    QList<std::pair<pid_t, QByteArray>> children() const
    {
        QList<std::pair<pid_t, QByteArray>> children;
        const pid_t parent = postmaster();
        if (parent <= 0)
            return children;
        for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            bool number = false;
            const pid_t pid = entry.toInt(&number);
            if (!number || OwnChild::stateOf(pid).parent != parent)
                continue;
            QFile title(QStringLiteral("/proc/%1/cmdline").arg(pid));
            children.append({pid, title.open(QIODevice::ReadOnly) ? title.readAll() : QByteArray()});
        }
        return children;
    }

    // Sends `signal` to the postmaster or to a process it started, and to nothing else. Whether
    // it was sent.
    bool signal(pid_t pid, int signal) const
    {
        const pid_t parent = postmaster();
        if (parent <= 0)
            return false;
        if (pid == parent)
            return OwnChild::signalIf(pid, signal, [this](pid_t held, const OwnChild::ProcessState&) {
                return worksInDataFolder(held);
            });
        return OwnChild::signalChildOf(parent, pid, signal);
    }

private:
    bool worksInDataFolder(pid_t pid) const
    {
        return QFileInfo(QStringLiteral("/proc/%1/cwd").arg(pid)).symLinkTarget() == QFileInfo(dataFolder_).canonicalFilePath();
    }

    QStringList name_; // version and name, as pg_ctlcluster takes them
    QString dataFolder_;
    QString why_;
};
