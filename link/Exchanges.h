#pragma once

// The steps of each exchange with the unit, without widgets: the window's
// handlers and the command-line tool run the very same steps. Each step sends
// its request, shows the text that announces it through the status sink, then
// waits for the reply with the same command code. Outcome texts are shown by
// the caller (StatusText below gives them), after it has put the reply into
// its fields.

#include "link/FailureReason.h"
#include "link/Link.h"
#include "params/ParamRecord.h"
#include "platform/Result.h"

#include <QString>

// The status texts, as the window shows them in English; StatusShown gives
// them in the window's language.
inline constexpr char StatusConnecting[] = QT_TRANSLATE_NOOP("Status", "Connecting DTU...");
inline constexpr char StatusConnected[] = QT_TRANSLATE_NOOP("Status", "Connected DTU");
inline constexpr char StatusConnectFailed[] = QT_TRANSLATE_NOOP("Status", "connect DTU failed");
inline constexpr char StatusSerialClosed[] = QT_TRANSLATE_NOOP("Status", "Serial closed");
inline constexpr char StatusGetting[] = QT_TRANSLATE_NOOP("Status", "Get parameter...");
inline constexpr char StatusGetFailed[] = QT_TRANSLATE_NOOP("Status", "Get parameter failed");
inline constexpr char StatusGetSuccess[] = QT_TRANSLATE_NOOP("Status", "Get parameter success");
inline constexpr char StatusSetting[] = QT_TRANSLATE_NOOP("Status", "Set parameter...");
inline constexpr char StatusSetSuccess[] = QT_TRANSLATE_NOOP("Status", "Set parameter success");
inline constexpr char StatusSetRefused[] = QT_TRANSLATE_NOOP("Status", "Set parameter failed cause by device checksum");
inline constexpr char StatusSetTimeout[] = QT_TRANSLATE_NOOP("Status", "Set parameter failed cause by timeout");

constexpr std::uint32_t ConnectReplySeconds = 2;
// How long Connect listens on for a connect reply after its wait.
constexpr std::uint32_t LateConnectReplySeconds = 1;
constexpr std::uint32_t ReplySeconds = 3;
constexpr int VersionMaxLength = 8;

// What a Connect comes to: the outcome the window shows, derived from the
// result by OutcomeOf.
enum class TConnectOutcome {
    PortNotOpened,  // OpenPort has shown why; nothing else happened
    NoReply,        // the port is closed again; show StatusConnectFailed
    Connected,      // the unit is in configuration mode; show StatusConnected
};

// What a unit that answered the switch command said.
struct TConnected {
    // The unit's firmware version: the reply body's first bytes up to the
    // first zero, at most 8, only those the frame has (Latin-1).
    QString Version;
};

// The unit's answer, or why there is none: the port's own reason when it did
// not open (NoSuchPort, ..., SettingRefused with the system's error number),
// the wait's reason when the unit did not answer.
using TConnectResult = TResult<TConnected, TReason>;
TConnectOutcome OutcomeOf(const TConnectResult& result);

// Opens the link's port (a stop asked for before it is forgotten: it ended
// an earlier exchange) and shows what that gave ("Serial has opened",
// "Open serial failed" or the system's error number of a refused setting).
TOpenResult OpenPort(TLink& link, const TLineSettings& settings, const TStatusSink& showStatus);

// Connect: OpenPort with the settings, then ConnectOnOpenPort.
TConnectResult Connect(TLink& link, const TLineSettings& settings, const TStatusSink& showStatus);
// Connect once the port is open (the window sets its hourglass in between):
// empty the receive buffer, drop bytes already waiting at the port (a late
// reply to an earlier exchange), send the switch command, show "Connecting
// DTU...", wait 2 s for the connect reply. No reply closes the port; a
// connect reply in the second after the wait (the unit is in configuration
// mode all the same) is first answered with the close request.
TConnectResult ConnectOnOpenPort(TLink& link, const QString& switchText, const TStatusSink& showStatus);

// Close serial: sends the close request, marks the unit out of
// configuration mode and closes the port; waits for nothing. The caller shows StatusSerialClosed.
void CloseSerial(TLink& link);
// The close request's bytes as a technician reads them in the trace: "AA 02 06 00 B2 BB".
QString CloseRequestText();

// Get, first step: empty the buffer, drop what waits at the port, send the
// get-parameters request, show "Get parameter...", wait 3 s. Fails when no
// reply comes or its body is shorter than a record.
using TGetParamsResult = TResult<TParamRecord, TReason>;
TGetParamsResult GetParamsStep(TLink& link, const TStatusSink& showStatus);

// Get, second step: send the get-device-information request and wait 3 s,
// keeping whatever followed the first reply in the buffer. Fails when no
// reply comes or its body is shorter than the 49 bytes the Version page
// shows; bytes the body lacks beyond those are zero.
using TGetInfoResult = TResult<TDeviceInfo, TReason>;
TGetInfoResult GetInfoStep(TLink& link);
// The device information alone: the same from an empty buffer and port
// queue (what an earlier exchange left is no answer to this request).
TGetInfoResult GetInfoAloneStep(TLink& link);
constexpr int DeviceInfoShownBytes = 49;

// Set: empty the buffer, drop what waits at the port, show "Set parameter..."
// (the frame takes line time: the text shows while it leaves), send the
// record, wait 3 s for the unit's verdict. Fails with UnitRefused when the
// unit's verdict is not acceptance, with the wait's reason when no verdict
// came.
using TSetResult = TResult<void, TReason>;
TSetResult SetParamsStep(TLink& link, const TParamRecord& record, const TStatusSink& showStatus);

// The unit's verdict on a Set, derived from its result.
enum class TSetVerdict {
    Accepted,   // first body byte 1
    Refused,    // any other verdict, or a reply without a body byte
    NoReply,
};
TSetVerdict VerdictOf(const TSetResult& result);

// The outcome texts.
QString StatusText(TConnectOutcome outcome);   // empty for PortNotOpened
QString StatusText(TSetVerdict verdict);
// Whether a reason is the port's own, found before anything was sent.
bool IsOpenFailure(const TReason& reason);

// The first frame of that command that reaches the link's buffer within the
// time limit (WaitReply on the link's buffer, bytes and clock).
TReplyFrame WaitReply(TLink& link, std::uint8_t command, std::uint32_t seconds);
// Why a wait of that many seconds on the link found no frame: the exchange
// was stopped, the port went, a reply stopped half-way, noise was dropped,
// or silence (given as silenceKind: no reply, or no answer to the switch
// command).
TReason WaitFailure(TLink& link, std::uint32_t seconds, TReasonKind silenceKind = TReasonKind::NoReply);

// The request senders. Each writes its whole request in one write while the
// port is open; none waits, checks the write or reports anything.
void SendCloseRequest(TLink& link);                        // AA 02 06 00 B2 BB
void SendGetParams(TLink& link);                           // AA 03 06 00 B3 BB
void SendSetParams(TLink& link, const TParamRecord& record); // AA 04 B8 02, the 690 bytes unchanged, checksum, BB
void SendGetInfo(TLink& link);                             // AA 07 06 00 B7 BB
// The six raw bytes that switch the unit into configuration mode: the first
// six characters of the text as Latin-1 bytes; a shorter text is followed by
// zero bytes up to six.
void SendSwitchCommand(TLink& link, const QString& switchText);
