#pragma once

#include <QByteArray>
#include <QString>
#include <QtPlugin>

#include <functional>

// The FTP transfers of the program update, made by the FTP plug-in (libcurl) so that the
// program itself does not load the network libraries until the update screen opens. Every
// call blocks until the server has answered (the caller runs it off the user-interface
// thread). URLs are "ftp://" ones; the password travels apart from them and is never logged.
class FtpTransport
{
public:
    struct Account
    {
        QString user;
        QString password;
        QByteArray agent; // the client's name given to the server
    };

    // What the server says of a file.
    struct Stamp
    {
        bool found = false;
        qint64 size = 0;
        qint64 modified = 0; // seconds since 1970, 0 when not given
    };

    // One logged-in connection, kept for the transfers that follow.
    class Connection
    {
    public:
        virtual ~Connection() = default;
        // Logs in; the folder the server put the account in goes to *entry, and *refused says
        // whether a failure was the server refusing the account.
        virtual bool login(const QString& url, QString* entry, bool* refused) = 0;
        // Downloads `url`: `write` takes each block as it comes, `progress` the bytes received
        // so far; either returning false stops the transfer, which then fails.
        virtual bool download(const QString& url, const std::function<bool(const char*, qint64)>& write,
                              const std::function<bool(qint64)>& progress) = 0;
        // The libcurl code of the last login or download (0 after a success), so the user can
        // be told why it failed.
        virtual int lastCode() const = 0;
    };

    virtual ~FtpTransport() = default;
    // A connection, not yet logged in; the caller owns it.
    virtual Connection* connection(const Account& account) = 0;
    virtual Stamp stamp(const QString& url, const Account& account) = 0;
    // The names of a folder, one a line; false when it could not be read.
    virtual bool names(const QString& url, const Account& account, QByteArray* listing) = 0;
    // Whether the server's host answers at all (a refused login still counts as an answer); when
    // it does not, *code is the libcurl code that tells why (a name that does not resolve, a
    // host that does not answer).
    virtual bool reachable(const QString& url, int* code) = 0;
};

#define FtpTransport_iid "org.pulsoria.FtpTransport/2"
Q_DECLARE_INTERFACE(FtpTransport, FtpTransport_iid)
