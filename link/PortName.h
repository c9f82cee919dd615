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

#include <QString>

#include <cstdint>

enum class TPortKind {
    Local,
    Rfc2217,
    Socket,
};

struct TPortName {
    TPortKind Kind = TPortKind::Local;
    // Remote names only: the host as written (an IPv6 address without its
    // brackets) and the TCP port.
    QString Host;
    std::uint16_t Port = 0;
    // Remote names only: why the name cannot be used; empty when it can.
    QString Error;

    bool IsRemote() const { return Kind != TPortKind::Local; }
    bool IsValid() const { return Error.isEmpty(); }
};

// Tells what the text names; remote names are checked here.
TPortName ParsePortName(const QString& text);

// "HOST:PORT" as a reason names it ("[::1]:2000" for an IPv6 address).
QString PeerText(const TPortName& name);
