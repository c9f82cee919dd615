#pragma once

// The kinds of port that a port name can name, one row each: the local
// serial port, which takes any name without a scheme, and the ports of a
// serial device server ("rfc2217://HOST:PORT", "socket://HOST:PORT"). A new
// kind is one file (its TPort) and one row here; the link, the port names'
// checks, the port list and the help texts take it from the table.

#include "link/ports/Port.h"

#include <QString>

#include <memory>
#include <vector>

struct TPortKind {
    // The scheme before "://HOST:PORT"; nullptr for the local serial port.
    const char* Scheme;
    // What a remote name of this kind opens, in a few words for the port
    // list's tool tips (translated in the context TPortListFiller).
    const char* Description;
    // The port for a name of this kind.
    std::unique_ptr<TPort> (*Make)();

    bool IsRemote() const { return Scheme != nullptr; }
    // "rfc2217://" for a remote kind; empty for the local one.
    QString Prefix() const;
};

// Every kind, the local serial port first.
const std::vector<TPortKind>& PortKinds();
// The local serial port's kind.
const TPortKind& LocalPortKind();
// The kind of that scheme ("rfc2217"); nullptr when there is none.
const TPortKind* PortKindOfScheme(const char* scheme);
