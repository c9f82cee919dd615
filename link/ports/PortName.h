#pragma once

// What a port name names: a local serial port, or a unit behind a serial
// device server on the network, in the URL forms other serial tools take:
//
//   rfc2217://HOST:PORT   Telnet with the Com Port Control Option: the line
//                         speed and format are set from here
//   socket://HOST:PORT    raw TCP: the server's line settings stay as they are
//
// HOST is an IPv4 address (192.168.1.20), an IPv6 address in brackets
// ([fe80::1]) or a host name (ts1.example.net); PORT is 1..65535. Any other
// text is a local port, opened as it stands. A remote name is checked like
// any other input: nothing before the scheme, no user, path or options.

#include "link/FailureReason.h"
#include "link/ports/PortKinds.h"
#include "platform/Result.h"

#include <QString>

#include <cstdint>

struct TPortName {
    const TPortKind* Kind = &LocalPortKind();
    // Remote names only: the host as written (an IPv6 address without its
    // brackets) and the TCP port.
    QString Host;
    std::uint16_t Port = 0;

    bool IsRemote() const { return Kind->IsRemote(); }
};

// What the text names; a remote name that cannot be used gives the reason
// BadPortName, with what is wrong in its Setting.
TResult<TPortName, TReason> ParsePortName(const QString& text);
// The kind of port the text names, by its scheme, whether it is usable or not.
const TPortKind& PortKindOf(const QString& text);

// "HOST:PORT" as a reason names it ("[::1]:2000" for an IPv6 address).
QString PeerText(const TPortName& name);
