/*
 * Implements the network port kinds over a QTcpSocket, as raw TCP or as Telnet with the Com Port
 * Control Option. Open parses the name and connects within a deadline; for RFC 2217 it also
 * negotiates the line settings and checks the server's answers before it marks the port open. Pump
 * moves received bytes into waiting_, through the Telnet codec when there is one, and Read
 * consumes them from readPos_. The socket's signals set lost_; IsOpen then aborts the socket, and
 * the link is told later from the event loop.
 */
#include "link/ports/TcpPort.h"

#include "link/LinkTap.h"
#include "params/ReasonContext.h"
#include "platform/System.h"

#include <QAbstractEventDispatcher>
#include <QDeadlineTimer>
#include <QTimer>

#include <algorithm>

namespace {

namespace ComPort = Telnet::ComPort;

// The longest a wait of the link sleeps at a time while it has work to do.
constexpr std::uint32_t SleepMaxMs = 20;
constexpr std::uint8_t DataBits = 8;

bool HasEventDispatcher() { return QAbstractEventDispatcher::instance() != nullptr; }

// Big-endian, four bytes: 9600 gives 00 00 25 80.
std::vector<std::uint8_t> BaudValue(std::uint32_t baud)
{
    return {static_cast<std::uint8_t>(baud >> 24), static_cast<std::uint8_t>(baud >> 16),
            static_cast<std::uint8_t>(baud >> 8), static_cast<std::uint8_t>(baud)};
}

std::uint8_t StopValue(TStopBits stop) { return stop == TStopBits::One ? ComPort::StopOne : ComPort::StopTwo; }

std::uint8_t ParityValue(TParity parity)
{
    switch (parity) {
    case TParity::Odd:
        return ComPort::ParityOdd;
    case TParity::Even:
        return ComPort::ParityEven;
    case TParity::None:
    case TParity::AsThePortHasIt:
        break;
    }
    // AsThePortHasIt is never sent by SendLineSettings; it only falls back to the text and value
    // of no parity here.
    return ComPort::ParityNone;
}

QString ParityText(TParity parity)
{
    switch (parity) {
    case TParity::Odd:
        return Reason::tr("odd parity");
    case TParity::Even:
        return Reason::tr("even parity");
    case TParity::None:
    case TParity::AsThePortHasIt:
        break;
    }
    return Reason::tr("no parity");
}

bool KnownBaudRate(std::uint32_t baud)
{
    const std::vector<std::uint32_t>& rates = BaudRates();
    return std::find(rates.begin(), rates.end(), baud) != rates.end();
}

TReasonKind ConnectFailure(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::HostNotFoundError:
        return TReasonKind::UnknownHost;
    case QAbstractSocket::ConnectionRefusedError:
        return TReasonKind::ConnectionRefused;
    case QAbstractSocket::SocketTimeoutError:
        return TReasonKind::NoConnection;
    case QAbstractSocket::RemoteHostClosedError:
        return TReasonKind::ConnectionClosed;
    default:
        return TReasonKind::NetworkError;
    }
}

// Clamps to 0 once the deadline has passed.
std::uint32_t MsLeft(const QDeadlineTimer& deadline)
{
    return static_cast<std::uint32_t>(std::max<qint64>(deadline.remainingTime(), 0));
}

} // namespace

TTcpPort::TTcpPort(TProtocol protocol) : protocol_(protocol)
{
    // Caps Qt's own buffer at the same bound Pump keeps for waiting_.
    socket_.setReadBufferSize(static_cast<qint64>(MaxWaiting));
    // Only an open port not yet lost reports: Close clears open_ first, and a second signal for
    // the same loss is ignored.
    const auto lost = [this] {
        if (open_ && !lost_)
            Lost();
    };
    QObject::connect(&socket_, &QTcpSocket::disconnected, &socket_, lost);
    QObject::connect(&socket_, &QTcpSocket::errorOccurred, &socket_, lost);
}

TTcpPort::~TTcpPort()
{
    Close();
}

void TTcpPort::Lost()
{
    lost_ = true;
    // Told from the event loop: the one told may close the link. A link
    // closed (and perhaps opened again) in between has nothing to tell.
    QTimer::singleShot(0, &socket_, [this] {
        if (lost_)
            TellLost();
    });
}

// The peer stays empty before any name has been parsed.
TReason TTcpPort::Named(TReasonKind kind) const
{
    TReason reason;
    reason.Kind = kind;
    reason.Peer = name_.Host.isEmpty() ? QString() : PeerText(name_);
    return reason;
}

// A failed open leaves no connection or codec behind, and open_ stays false.
TOpenResult TTcpPort::Refused(TReasonKind kind, const QString& setting)
{
    socket_.abort();
    telnet_.reset();
    TReason reason = Named(kind);
    reason.Setting = setting;
    return Failure(reason);
}

TOpenResult TTcpPort::Open(const TLineSettings& settings)
{
    if (IsOpen())
        return Failure(TReason{TReasonKind::PortBusy});
    const auto name = ParsePortName(settings.PortText);
    if (!name)
        return Failure(name.Reason());
    name_ = *name;
    // A local name handed to a TCP port is reported as NoSuchPort.
    if (!name_.IsRemote())
        return Failure(TReason{TReasonKind::NoSuchPort});
    if (!KnownBaudRate(settings.Baud))
        return Failure(TReason{TReasonKind::OpenFailed});
    waiting_.clear();
    readPos_ = 0;
    lost_ = false;
    if (TOpenResult connected = Connect(); !connected)
        return connected;
    if (protocol_ == TProtocol::Rfc2217) {
        if (TOpenResult negotiated = Negotiate(settings); !negotiated)
            return negotiated;
    }
    // Bytes that arrived during negotiation, before the port counts as open, are dropped.
    waiting_.clear();
    readPos_ = 0;
    baud_ = settings.Baud;
    open_ = true;
    return {};
}

TOpenResult TTcpPort::Connect()
{
    QDeadlineTimer deadline(RemoteWaitSeconds * 1000);
    socket_.connectToHost(name_.Host, name_.Port);
    while (socket_.state() != QAbstractSocket::ConnectedState) {
        // An unconnected state inside the loop means the attempt failed; the socket's message
        // becomes the reason's Setting.
        if (socket_.state() == QAbstractSocket::UnconnectedState) {
            const QString words = socket_.errorString();
            return Refused(ConnectFailure(socket_.error()), words);
        }
        if (StopRequested())
            return Refused(TReasonKind::Cancelled);
        if (deadline.hasExpired())
            return Refused(TReasonKind::NoConnection);
        // With a dispatcher, sleeps at most 20 ms at a time so stop requests and the deadline are
        // checked; without one, blocks until connected or the deadline.
        if (HasEventDispatcher())
            events_.Sleep(std::min(MsLeft(deadline), SleepMaxMs));
        else
            socket_.waitForConnected(static_cast<int>(MsLeft(deadline)));
    }
    // Turns off the delaying of small writes on this side, so a short request leaves at once.
    socket_.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    return {};
}

TOpenResult TTcpPort::Negotiate(const TLineSettings& settings)
{
    // Each negotiation has a fresh codec, whose opening offers are flushed at once.
    telnet_ = std::make_unique<TTelnetCodec>();
    telnet_->Start();
    FlushTelnet();
    QDeadlineTimer deadline(RemoteWaitSeconds * 1000);
    std::vector<std::uint8_t> asked;
    for (;;) {
        Pump();
        // Refusals and errors are checked before success, so an answer arriving with a protocol
        // error still fails the open.
        if (telnet_->ProtocolErrors() > 0)
            return Refused(TReasonKind::NotTelnet);
        if (telnet_->ComPortRefused())
            return Refused(TReasonKind::NoComPortOption);
        if (telnet_->BinaryRefused())
            return Refused(TReasonKind::BinaryRefused);
        if (socket_.state() != QAbstractSocket::ConnectedState)
            return Refused(TReasonKind::ConnectionClosed);
        // The settings go once, only after the server has agreed to the Com Port option; asked
        // lists the commands whose answers are awaited.
        if (asked.empty() && telnet_->ComPortAgreed())
            asked = SendLineSettings(settings);
        const bool answered = !asked.empty() && std::all_of(asked.begin(), asked.end(), [this](std::uint8_t c) {
            return telnet_->ComPortAnswer(c).has_value();
        });
        // Success needs an answer to every asked command and binary mode both ways.
        if (answered && telnet_->BinaryBothWays()) {
            const QString notTaken = SettingNotTaken(settings, asked);
            if (!notTaken.isEmpty())
                return Refused(TReasonKind::SettingNotTaken, notTaken);
            return {};
        }
        if (StopRequested())
            return Refused(TReasonKind::Cancelled);
        // The timeout reason tells a subnegotiation left open apart from answers that never came.
        if (deadline.hasExpired())
            return Refused(telnet_->InSubnegotiation() || telnet_->AbandonedSubnegotiations() > 0
                               ? TReasonKind::UnendedSubnegotiation
                               : TReasonKind::NoLineSettingAnswer);
        events_.Sleep(std::min(MsLeft(deadline), SleepMaxMs));
    }
}

std::vector<std::uint8_t> TTcpPort::SendLineSettings(const TLineSettings& settings)
{
    std::vector<std::uint8_t> asked = {ComPort::SetBaudRate, ComPort::SetDataSize, ComPort::SetStopSize};
    // Earlier answers are forgotten so that only replies to these requests count.
    telnet_->ForgetComPortAnswers();
    telnet_->SendComPort(ComPort::SetBaudRate, BaudValue(settings.Baud));
    telnet_->SendComPort(ComPort::SetDataSize, {DataBits});
    // Parity is neither sent nor checked when the port's own parity is kept.
    if (settings.Parity != TParity::AsThePortHasIt) {
        telnet_->SendComPort(ComPort::SetParity, {ParityValue(settings.Parity)});
        asked.push_back(ComPort::SetParity);
    }
    telnet_->SendComPort(ComPort::SetStopSize, {StopValue(settings.StopBits)});
    // No flow control, as a local port is opened; servers on ports without
    // modem lines never answer it, so no answer is awaited.
    telnet_->SendComPort(ComPort::SetControl, {ComPort::NoFlowControl});
    FlushTelnet();
    return asked;
}

// Names the first setting whose answer differs, in the order baud, data bits, parity, stop bits;
// every answer read here must exist, which Negotiate makes sure of. Asking 9600 and getting 00 00
// 4B 00 back gives "9600 bit/s".
QString TTcpPort::SettingNotTaken(const TLineSettings& settings, const std::vector<std::uint8_t>& asked) const
{
    const auto answer = [this](std::uint8_t command) { return *telnet_->ComPortAnswer(command); };
    if (answer(ComPort::SetBaudRate) != BaudValue(settings.Baud))
        return Reason::tr("%1 bit/s").arg(settings.Baud);
    if (answer(ComPort::SetDataSize) != std::vector<std::uint8_t>{DataBits})
        return Reason::tr("%1 data bits").arg(DataBits);
    if (std::find(asked.begin(), asked.end(), ComPort::SetParity) != asked.end()
        && answer(ComPort::SetParity) != std::vector<std::uint8_t>{ParityValue(settings.Parity)})
        return ParityText(settings.Parity);
    if (answer(ComPort::SetStopSize) != std::vector<std::uint8_t>{StopValue(settings.StopBits)})
        return settings.StopBits == TStopBits::One ? Reason::tr("1 stop bit") : Reason::tr("2 stop bits");
    return QString();
}

void TTcpPort::Close()
{
    // Closed on purpose: the disconnection that follows is no lost link.
    open_ = false;
    if (socket_.state() == QAbstractSocket::ConnectedState) {
        // Unread bytes at a close make the system reset the connection,
        // which may lose the last request on its way; so they are read first.
        socket_.readAll();
        socket_.disconnectFromHost();
    }
    // Abort also ends a socket still connecting and drops whatever disconnectFromHost left unsent.
    socket_.abort();
    telnet_.reset();
    waiting_.clear();
    readPos_ = 0;
    open_ = false;
    // Clearing lost_ makes a pending lost notice from Lost tell nothing.
    lost_ = false;
    baud_ = 0;
}

bool TTcpPort::IsOpen()
{
    // The socket is aborted here, in a call of the link, not inside the signal that set lost_.
    if (lost_ && open_) {
        socket_.abort();
        open_ = false;
    }
    return open_;
}

void TTcpPort::Write(const std::uint8_t* bytes, std::uint16_t n)
{
    if (!IsOpen() || n == 0)
        return;
    // The write returns at once; the request counts as sent once its bytes
    // have left and its line time at the remote speed has passed, as on a
    // local port.
    if (telnet_) {
        // Data bytes are escaped for Telnet, so what goes on the socket can be longer than n.
        const std::vector<std::uint8_t> escaped = TTelnetCodec::Escape(bytes, n);
        socket_.write(reinterpret_cast<const char*>(escaped.data()), static_cast<qint64>(escaped.size()));
    } else {
        socket_.write(reinterpret_cast<const char*>(bytes), n);
    }
    FollowWrite(
        n,
        [this, n] {
            socket_.flush();
            // Capped at n because the escaped stream can hold more than n bytes, which FollowWrite
            // would otherwise count as unsent request.
            return static_cast<std::uint32_t>(std::min<qint64>(socket_.bytesToWrite(), n));
        },
        [this](std::uint32_t ms) {
            // Without a dispatcher the sleep also pushes the socket's output.
            if (HasEventDispatcher())
                events_.Sleep(ms);
            else
                socket_.waitForBytesWritten(static_cast<int>(ms));
        });
    // What could not leave in time must not go out later, in the middle of
    // another request; sent bytes cannot be called back, so the connection
    // is given up as lost.
    if (open_ && socket_.bytesToWrite() > 0) {
        socket_.abort();
        Lost();
    }
}

void TTcpPort::Pump()
{
    // A closed connection is still read until the bytes it left behind are taken.
    if (socket_.state() != QAbstractSocket::ConnectedState && socket_.bytesAvailable() == 0)
        return;
    // Servers that hold small writes back until the last one is acknowledged
    // (Nagle's algorithm, ser2net's default) would otherwise wait for the
    // system's delayed acknowledgement, some 40 ms, for every piece of a
    // reply after its first.
    AcknowledgeAtOnce(socket_.socketDescriptor());
    // Without a dispatcher this moves what has arrived into the socket's buffer without waiting.
    if (!HasEventDispatcher())
        socket_.waitForReadyRead(0);
    std::uint8_t buffer[4096];
    for (;;) {
        const std::size_t held = waiting_.size() - readPos_;
        // At MaxWaiting unread bytes the rest stays in the socket until Read makes room.
        if (held >= MaxWaiting)
            break;
        const qint64 n = socket_.read(reinterpret_cast<char*>(buffer),
                                      static_cast<qint64>(std::min(sizeof buffer, MaxWaiting - held)));
        if (n <= 0)
            break;
        // The consumed front is erased once it is at least half of waiting_: 1000 held with
        // readPos_ 600 leaves 400 at the start.
        if (readPos_ > 0 && readPos_ >= waiting_.size() / 2) {
            waiting_.erase(waiting_.begin(), waiting_.begin() + static_cast<std::ptrdiff_t>(readPos_));
            readPos_ = 0;
        }
        if (telnet_) {
            telnet_->Receive(buffer, static_cast<std::size_t>(n), waiting_);
            // Replies the codec queued while decoding go out at once.
            FlushTelnet();
        } else {
            waiting_.insert(waiting_.end(), buffer, buffer + n);
        }
    }
}

void TTcpPort::FlushTelnet()
{
    const std::vector<std::uint8_t> bytes = telnet_->TakeToSend();
    if (!bytes.empty())
        socket_.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    // Each negotiation step is shown to the tap, when there is one, with the current time.
    for (const TTelnetEvent& event : telnet_->TakeEvents())
        if (TLinkTap* tap = Tap())
            tap->Negotiated(NowMs(), event.Sent, event.Text);
}

std::uint16_t TTcpPort::BytesWaiting()
{
    if (!IsOpen())
        return 0;
    Pump();
    return static_cast<std::uint16_t>(std::min<std::size_t>(waiting_.size() - readPos_, 0xFFFF));
}

std::uint16_t TTcpPort::Read(std::uint8_t* dest, std::uint16_t n)
{
    if (!IsOpen())
        return 0;
    const std::size_t count = std::min<std::size_t>(n, waiting_.size() - readPos_);
    std::copy_n(waiting_.begin() + static_cast<std::ptrdiff_t>(readPos_), count, dest);
    readPos_ += count;
    // All bytes read: the buffer starts again at its front.
    if (readPos_ == waiting_.size()) {
        waiting_.clear();
        readPos_ = 0;
    }
    return static_cast<std::uint16_t>(count);
}

void TTcpPort::DiscardWaiting()
{
    if (!IsOpen())
        return;
    // Bytes already arrived are taken first, so they are dropped too.
    Pump();
    waiting_.clear();
    readPos_ = 0;
    if (!telnet_)
        return;
    // Under RFC 2217 the server is also asked to purge what it has received.
    telnet_->SendComPort(ComPort::PurgeData, {ComPort::PurgeReceive});
    FlushTelnet();
    // The fault counts are remembered so ProtocolFault judges only what comes after this point.
    errorsBefore_ = telnet_->ProtocolErrors();
    abandonedBefore_ = telnet_->AbandonedSubnegotiations();
}

TReason TTcpPort::LostReason() const
{
    return Named(TReasonKind::ConnectionClosed);
}

TReason TTcpPort::ProtocolFault() const
{
    if (!telnet_)
        return {};
    // Compared with the counts at the last DiscardWaiting; a subnegotiation open right now counts
    // too.
    if (telnet_->InSubnegotiation() || telnet_->AbandonedSubnegotiations() > abandonedBefore_)
        return Named(TReasonKind::UnendedSubnegotiation);
    if (telnet_->ProtocolErrors() > errorsBefore_)
        return Named(TReasonKind::NotTelnet);
    return {};
}

qintptr TTcpPort::NativeHandle()
{
    return open_ ? socket_.socketDescriptor() : -1;
}

std::uint32_t TTcpPort::FrameGapLimitMs()
{
    return FrameGapLimitForBaud(LineBaud());
}

// The makers named in the rows of the port kinds table.
std::unique_ptr<TPort> MakeRfc2217Port() { return std::make_unique<TTcpPort>(TTcpPort::TProtocol::Rfc2217); }
std::unique_ptr<TPort> MakeSocketPort() { return std::make_unique<TTcpPort>(TTcpPort::TProtocol::Raw); }
