#pragma once

// Where the inventory is: an SQLite file on this PC, a PostgreSQL database
// shared by benches and technicians, or nowhere.
//
//   "sqlite:/home/t/kestro-inventory.sqlite", or a plain path: that file
//   "postgresql://tech@db.example.net:5432/fleet": that database
//   "none": no inventory
//
// A URL never carries a password: libpq takes it from PGPASSWORD or
// ~/.pgpass, where PostgreSQL's own programs take it from.

#include "platform/Result.h"

#include <QString>

inline constexpr char kInventoryFileName[] = "kestro-inventory.sqlite";
inline constexpr char kInventoryOff[] = "none";
inline constexpr int kPostgresDefaultPort = 5432;

enum class TInventoryKind { None, Sqlite, Postgresql };

struct TInventoryUrl {
    TInventoryKind Kind = TInventoryKind::None;
    QString Path;       // Sqlite: the file
    QString User;       // Postgresql: empty for libpq's default (the login name)
    QString Host;
    int Port = kPostgresDefaultPort;
    QString Database;

    // The URL as given back, for messages and the queue: "sqlite:PATH",
    // "postgresql://USER@HOST:PORT/DB", "none".
    QString Text() const;
};

// The URL read; why it is none, in plain words ("postgresql://HOST:PORT/DB
// needs a database name", "a password does not belong in the URL: ...").
TResult<TInventoryUrl, QString> ParseInventoryUrl(const QString& text);
