#pragma once

// The port of a unit behind a serial device server, over TCP: rfc2217://
// (telnet with the Com Port Control Option; the line settings are set from
// here and must be confirmed) or socket:// (raw bytes; the server's line
// settings stay, and the panel's line speed is taken as the remote line's).
// The exchanges, the scanner and the tap run over it as over a serial port.
//
// Nothing waits longer than a local port would: connecting and the line
// settings' answers are bounded (RemoteWaitSeconds each) and every wait
// sleeps in the thread's event dispatcher. A connection the server closes
// is a lost port, named as such. The link only connects where it is told
// and never listens.

#include "link/ports/EventWait.h"
#include "link/Link.h"
#include "link/ports/PortName.h"
#include "link/ports/TelnetCodec.h"

#include <QTcpSocket>

#include <memory>
#include <vector>

class TTcpPort : public TPort {
public:
    // Received data bytes held for the scanner at most; beyond that the
    // connection is not read (the server's sending waits).
    static constexpr std::size_t MaxWaiting = 64 * 1024;

    // Over telnet with the Com Port Control Option, or raw bytes.
    enum class TProtocol { Rfc2217, Raw };

    explicit TTcpPort(TProtocol protocol);
    ~TTcpPort() override;
    TTcpPort(const TTcpPort&) = delete;
    TTcpPort& operator=(const TTcpPort&) = delete;

    // Connects to the server that settings.PortText names; over RFC 2217
    // also negotiates BINARY and the Com Port Control Option and sets the
    // line speed, data bits, parity and stop bits, which the server must
    // confirm.
    TOpenResult Open(const TLineSettings& settings) override;
    void Close() override;
    bool IsOpen() override;
    // Sends the bytes (0xFF doubled over telnet); done once the bytes have
    // left and their line time at the remote speed has passed.
    void Write(const std::uint8_t* bytes, std::uint16_t n) override;
    // Drops what has arrived and, over RFC 2217, asks the server to drop
    // what waits at its port (PURGE-DATA).
    void DiscardWaiting() override;
    TReason LostReason() const override;
    TReason ProtocolFault() const override;
    qintptr NativeHandle() override;

    std::uint16_t BytesWaiting() override;
    std::uint16_t Read(std::uint8_t* dest, std::uint16_t n) override;
    // Woken by the connection's news: a server hands bytes over in pieces
    // (ser2net gathers them for up to 20 ms), never one at a time.
    void WaitForBytes(std::uint32_t ms) override { events_.Sleep(ms); }
    void HandleEvents(std::uint32_t ms) override { events_.HandleEvents(ms); }
    std::uint32_t FrameGapLimitMs() override;
    std::uint32_t NowMs() override { return clock_.NowMs(); }
    std::uint32_t LineBaud() override { return open_ ? baud_ : 0; }

private:
    TOpenResult Connect();
    TOpenResult Negotiate(const TLineSettings& settings);
    // Asks for the line settings; the ones whose answers Open awaits.
    std::vector<std::uint8_t> SendLineSettings(const TLineSettings& settings);
    // What the server confirmed against what was asked: empty when all
    // agree, else the setting it did not take, in words.
    QString SettingNotTaken(const TLineSettings& settings, const std::vector<std::uint8_t>& asked) const;
    TOpenResult Refused(TReasonKind kind, const QString& setting = {});
    TReason Named(TReasonKind kind) const;
    // Moves what the connection brought into the waiting bytes (through the
    // telnet layer over RFC 2217) while there is room.
    void Pump();
    // Sends what the telnet layer has queued and shows its commands on the tap.
    void FlushTelnet();
    void Lost();

    QTcpSocket socket_;
    TEventWait events_{socket_};
    TSystemClock clock_;
    TProtocol protocol_;
    TPortName name_;
    std::unique_ptr<TTelnetCodec> telnet_;   // over RFC 2217 only
    std::vector<std::uint8_t> waiting_;
    std::size_t readPos_ = 0;
    std::uint32_t baud_ = 0;
    bool open_ = false;
    bool lost_ = false;
    // The telnet layer's fault counts at the last DiscardWaiting.
    std::uint32_t errorsBefore_ = 0;
    std::uint32_t abandonedBefore_ = 0;
};
