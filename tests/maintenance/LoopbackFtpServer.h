#pragma once

// A loopback FTP server for the tests (python3-pyftpdlib): 127.0.0.1 only, a free port, a
// temporary home; stopped by its own process when the object goes.

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

class LoopbackFtpServer
{
public:
    static constexpr auto User = "alumno";
    static constexpr auto Password = "secreto.clave";

    // A slow server sends about 64 KB a second.
    explicit LoopbackFtpServer(const QString& script, bool slow = false)
    {
        log_ = dir_.filePath(QStringLiteral("connections.log"));
        QDir().mkpath(home());
        process_.setProgram(QStringLiteral("/usr/bin/python3"));
        process_.setArguments({script, home(), QLatin1String(User), QLatin1String(Password), log_,
                                slow ? QStringLiteral("slow") : QStringLiteral("fast")});
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        process_.start();
        if (process_.waitForStarted(10000) && process_.waitForReadyRead(15000))
            port_ = quint16(process_.readLine().trimmed().toUShort());
    }
    ~LoopbackFtpServer()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    bool running() const { return port_ != 0; }
    quint16 port() const { return port_; }
    QString home() const { return dir_.filePath(QStringLiteral("home")); }

    // Connections the server accepted so far.
    int connections() const
    {
        QFile file(log_);
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        return int(file.readAll().count('\n'));
    }

    // Puts a file into the server's home with the given modification time.
    void serve(const QString& relativePath, const QByteArray& bytes, const QDateTime& modified = {})
    {
        const QString path = home() + QLatin1Char('/') + relativePath;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.flush();
        if (modified.isValid())
            QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
        file.close();
    }

private:
    QTemporaryDir dir_;
    QString log_;
    QProcess process_;
    quint16 port_ = 0;
};
