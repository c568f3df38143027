#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Starts the graphical tutorial, a separate program installed in the folder "TUTORIAL" of the
// program's folder. It is started directly (no shell) and not waited for; when it is not
// installed the user is told where it was looked for (message 73).
class Tutorial
{
public:
    // Starts a program; returns whether it started (default: QProcess::startDetached).
    using Starter = std::function<bool(const QString& program, const QStringList& arguments,
                                       const QString& workingFolder)>;

    explicit Tutorial(QString programFolder = QString(), Starter starter = {});

    // The tutorial program looked for.
    QString installedTutorial() const;

    // Runs the installed tutorial, or tells that it is missing. Returns whether it started.
    bool Activar();

    static QString Caption() { return QStringLiteral("Tutorial gráfico"); }

private:
    QString programFolder_;
    Starter starter_;
};
