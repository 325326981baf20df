#pragma once
// A private PostgreSQL server for the benchmark run (the same way the tests
// start theirs): initdb into a temporary folder, run unprivileged, listen
// on 127.0.0.1 on a free port, password login. Stopped at exit.

#include <QString>

struct BenchPgServer {
    bool start();
    void stop();
    QString failure;
    QString dir;
    QString runAs;
    int port = 0;
    bool running = false;
    static QString user() { return QStringLiteral("quarvel"); }
    static QString password() { return QStringLiteral("b3nch-Pa55"); }
};
