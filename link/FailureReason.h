#pragma once

// Why an exchange or the opening of a port failed, as a value the link's
// results carry, and its text in plain words: the window shows it beside the
// status line and the command-line tool prints it. Every reason text is here.

#include <QString>

#include <cstdint>

enum class TReasonKind : int {
    None,              // no failure
    NoSuchPort,
    NoPermission,      // with the group to join, when joining one would help
    PortBusy,          // another program holds the port
    SettingRefused,    // with the system's error number
    OpenFailed,        // no line speed chosen, or a failure the port layer does not name
    NoSwitchAnswer,    // no connect reply to the switch command
    LateSwitchAnswer,  // a connect reply after the Seconds of the wait: the unit was sent the close request
    NoReply,           // nothing came within the time
    ReplyStopped,      // a reply began and stopped after Got of Expected bytes
    ShortBody,         // a whole reply whose body held Got of the Expected bytes
    NoiseDropped,      // Dropped bytes of noise or bad frames, and no reply
    UnitRefused,       // the unit's verdict refused the record
    PortDisappeared,   // the port reported an error or closed under the exchange
    Cancelled,
    // A unit behind a serial device server (Peer: the server's HOST:PORT).
    BadPortName,         // Setting: what is wrong with the remote port name
    UnknownHost,
    ConnectionRefused,
    NoConnection,        // no connection within RemoteWaitSeconds
    NetworkError,        // Setting: the system's words
    ConnectionClosed,    // the server closed the connection, as a pulled cable
    NotTelnet,           // the server sent what is not telnet
    BinaryRefused,
    NoComPortOption,     // the server refused the Com Port Control Option
    SettingNotTaken,     // Setting: the line setting the server did not take
    NoLineSettingAnswer, // no answer to the line settings within RemoteWaitSeconds
    UnendedSubnegotiation,
};

// How long a remote port may take to connect, and to answer the line settings.
constexpr std::uint32_t RemoteWaitSeconds = 3;

struct TReason {
    TReasonKind Kind = TReasonKind::None;
    long SystemError = 0;          // SettingRefused
    std::uint32_t Seconds = 0;     // NoSwitchAnswer, NoReply: the wait's limit
    std::uint32_t Got = 0;         // ReplyStopped, ShortBody
    std::uint32_t Expected = 0;    // ReplyStopped, ShortBody
    std::uint32_t Dropped = 0;     // NoiseDropped
    QString Group {};              // NoPermission: the group to join; empty when that is not the cure
    QString Peer{};                // the remote kinds: the server's HOST:PORT
    QString Setting{};             // BadPortName, NetworkError, SettingNotTaken

    bool operator==(const TReason& other) const;
};

// The reason text; empty for None.
QString ReasonText(const TReason& reason);
