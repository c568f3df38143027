#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>
#include <QtGlobal>

// libpq's password file of a test's own (one password for every server, readable by its owner
// alone) in place of the run's PGPASSWORD, which is kept aside while this lives.
class PasswordFile
{
public:
    PasswordFile() : given_(qgetenv("PGPASSWORD")) { qunsetenv("PGPASSWORD"); }
    ~PasswordFile() { qputenv("PGPASSWORD", given_); }
    PasswordFile(const PasswordFile&) = delete;
    PasswordFile& operator=(const PasswordFile&) = delete;

    // Writes `password` as the one the file holds; false when it cannot be written.
    bool store(const QByteArray& password) const
    {
        QFile file(path());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        const bool written = file.write("*:*:*:*:" + password + "\n") > 0;
        file.close();
        return written && file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }

    // `uri` naming this file as its password file.
    QString namedIn(const QString& uri) const
    {
        return uri + (uri.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?'))
               + QStringLiteral("passfile=") + QString::fromLatin1(QUrl::toPercentEncoding(path()));
    }

    QString path() const { return home_.filePath(QStringLiteral("pgpass")); }

private:
    QTemporaryDir home_;
    QByteArray given_;
};
