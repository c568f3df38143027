#pragma once

// The X server a benchmark's X11 run draws on: the one DISPLAY names, or else an Xvfb of the
// benchmark's own on a display number Xvfb itself finds free, ended with this object (that
// process alone).
#include <QByteArray>
#include <QProcess>
#include <QString>

class OwnXServer
{
public:
    OwnXServer() : m_display(qEnvironmentVariable("DISPLAY"))
    {
        if (!m_display.isEmpty())
            return;
        // Xvfb writes the number of the display it took to the descriptor named: its output.
        m_server.setProgram(QStringLiteral("Xvfb"));
        m_server.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                               QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                               QStringLiteral("tcp")});
        m_server.setStandardErrorFile(QProcess::nullDevice());
        m_server.start();
        if (!m_server.waitForStarted(5000))
            return;
        QByteArray number;
        while (!number.contains('\n') && m_server.waitForReadyRead(10000))
            number += m_server.readAllStandardOutput();
        bool ok = false;
        const int display = number.trimmed().toInt(&ok);
        if (ok)
            m_display = QStringLiteral(":%1").arg(display);
    }

    ~OwnXServer()
    {
        if (m_server.state() == QProcess::NotRunning)
            return;
        m_server.terminate();
        if (!m_server.waitForFinished(5000)) {
            m_server.kill();
            m_server.waitForFinished(5000);
        }
    }

    OwnXServer(const OwnXServer&) = delete;
    OwnXServer& operator=(const OwnXServer&) = delete;

    // Empty when there is none to draw on.
    QString display() const { return m_display; }

private:
    QProcess m_server;
    QString m_display;
};
