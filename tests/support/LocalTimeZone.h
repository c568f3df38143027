#pragma once

// The workstation's time zone as a test sets it (TZ), for as long as it lives; the one before
// comes back after. `available()` is false where the system has no data for the zone.
#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>

#include <ctime>

class LocalTimeZone
{
public:
    explicit LocalTimeZone(const char* zone)
        : before_(qgetenv("TZ")), hadOne_(qEnvironmentVariableIsSet("TZ")),
          available_(QFile::exists(QStringLiteral("/usr/share/zoneinfo/") + QString::fromLatin1(zone)))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~LocalTimeZone()
    {
        if (hadOne_)
            qputenv("TZ", before_);
        else
            qunsetenv("TZ");
        tzset();
    }
    LocalTimeZone(const LocalTimeZone&) = delete;
    LocalTimeZone& operator=(const LocalTimeZone&) = delete;

    bool available() const { return available_; }

private:
    QByteArray before_;
    bool hadOne_;
    bool available_;
};
