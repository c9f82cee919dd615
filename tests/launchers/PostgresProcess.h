#pragma once

// A PostgreSQL server from the distribution for the tests and benchmarks: a
// new cluster in a temporary folder, on 127.0.0.1 at a free port, with a
// database "kestro" that the user "kestro" reaches without a password, or
// over TCP with the password given (SCRAM). When
// the tests run as root the server runs as the unprivileged user nobody (it
// refuses to run as root), and the folder is that user's. Stopped and
// removed when the object goes.

#include <QString>
#include <QTemporaryDir>

class TPostgresProcess {
public:
    explicit TPostgresProcess(const QString& password = QString());
    TPostgresProcess(const TPostgresProcess&) = delete;
    TPostgresProcess& operator=(const TPostgresProcess&) = delete;
    ~TPostgresProcess();

    bool Started() const { return problem_.isEmpty(); }
    // Why the server is not there: the failing step and its output.
    const QString& Problem() const { return problem_; }
    // "postgresql://kestro@127.0.0.1:PORT/kestro"
    QString Url() const;
    int Port() const { return port_; }

    // Stops the server (its clients see it gone), and starts it again on
    // the same port; each waits until it is done (pg_ctl -w). True when done.
    bool Stop();
    bool Start();

private:
    // Runs a program of the server's folder, as the server's user; its
    // output, or why it failed in problem_.
    bool Run(const QString& program, const QStringList& arguments);

    QTemporaryDir folder_;
    QString binFolder_;
    QString dataFolder_;
    int port_ = 0;
    QString problem_;
};
