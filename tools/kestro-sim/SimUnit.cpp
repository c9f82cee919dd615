/*
 * Simulates the unit's side of the serial link. Bytes given to OnReceived collect in pending_, and
 * Process tries the switch command first and, in configuration mode, a whole frame, dropping one
 * leading byte whenever neither matches. Accepted frames go through OnFrame to a handler per
 * command, and answers go through Reply, which builds the frame, applies the fault options and
 * queues it on the shared TPacedWriter from the request's end time. The caller must watch
 * StaleDeadlineNs and call OnQuietTimeout so an unfinished request is given up, and must poll
 * TakeUnplugRequest to learn when a command asked for an unplug.
 */
#include "SimUnit.h"

#include "link/Exchanges.h"
#include "link/RxBuffer.h"
#include "link/TraceLog.h"
#include "link/WireFrame.h"

#include "SimClock.h"
#include "SimOptions.h"
#include "UnitState.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>

namespace {

// The connect reply's body is the version text padded with zeros up to this length; a longer text
// is only padded when shorter, so it is sent whole.
constexpr std::size_t kVersionBodyLength = VersionMaxLength;
// Verdict byte sent for every refused set, whatever --set-verdict says.
constexpr std::uint8_t kVerdictRefused = 0;

// Line noise: stray bytes, heads with a bad command, a bad length and a bad
// checksum, and one valid frame of a command nobody asks for (5).
const std::vector<std::uint8_t> kNoise = {
    0x00, 0xFF, 0x55, 0xAA, 0x00, 0x06, 0x00, 0xAA, 0x09, 0x06, 0x00, 0xBB,
    0xAA, 0x03, 0x05, 0x00, 0x13, 0xAA, 0x03, 0x06, 0x00, 0xB4, 0xBB,
    0xAA, 0x05, 0x06, 0x00, 0xB5, 0xBB, 0x0D, 0x0A,
};

// A request that has stopped arriving is given up after this long without a
// byte, or twenty character times on a slow line, whichever is longer.
constexpr std::int64_t kQuietMinNs = 200000000;
// Twenty byte times only pass the 200 ms floor when one byte takes longer than 10 ms, so on
// ordinary line speeds the floor decides.
constexpr std::int64_t kQuietCharTimes = 20;

// A cut is used only if it lies past the previous one and inside the frame, so short frames give
// fewer pieces. Example: a 7-byte frame has cuts 1, 5 and 3; 3 is skipped, giving [0,1), [1,5),
// [5,7). A 696-byte frame gives four pieces of 1, 4, 343 and 348 bytes.
std::vector<std::vector<std::uint8_t>> SplitPieces(const std::vector<std::uint8_t>& frame)
{
    // Head alone, the rest of the header with a body byte, then two halves.
    std::vector<std::size_t> cuts = {1, 5, frame.size() / 2};
    std::vector<std::vector<std::uint8_t>> pieces;
    std::size_t from = 0;
    for (std::size_t cut : cuts) {
        if (cut <= from || cut >= frame.size())
            continue;
        pieces.emplace_back(frame.begin() + static_cast<std::ptrdiff_t>(from), frame.begin() + static_cast<std::ptrdiff_t>(cut));
        from = cut;
    }
    pieces.emplace_back(frame.begin() + static_cast<std::ptrdiff_t>(from), frame.end());
    return pieces;
}

// The trace's milliseconds: the monotonic clock's, wrapping at 2^32.
std::uint32_t TraceMs(std::int64_t ns)
{
    // The cast keeps the low 32 bits, so the value wraps about every 49.7 days of uptime.
    return static_cast<std::uint32_t>(ns / 1000000);
}

// Only used to word the unplug report.
const char* CommandName(std::uint8_t command)
{
    switch (command) {
    case CmdConnect: return "connect";
    case CmdClose: return "close";
    case CmdGetParams: return "get-parameters";
    case CmdSetParams: return "set-parameters";
    case CmdGetInfo: return "get-device-information";
    default: return "unknown";
    }
}

} // namespace

// Both files are opened for appending with close-on-exec; if opening fails the pointer stays null
// and that output is skipped without an error.
TSimUnit::TSimUnit(const TSimOptions& options, TUnitState& state, TPacedWriter& writer)
    : options_(options)
    , state_(state)
    , writer_(writer)
    , configMode_(options.startInConfigMode)
{
    if (!options_.timingLogPath.empty())
        timingLog_ = std::fopen(options_.timingLogPath.c_str(), "ae");
    if (!options_.tracePath.empty())
        traceFile_ = std::fopen(options_.tracePath.c_str(), "ae");
    if (traceFile_) {
        std::FILE* file = traceFile_;
        // The sink captures the raw FILE pointer and flushes after each batch, so the trace log
        // must be gone before that file is closed.
        trace_ = std::make_unique<TTraceLog>(TraceMs(MonotonicNs()), QTime::currentTime(), [file](const QStringList& lines) {
            for (const QString& line : lines)
                std::fprintf(file, "%s\n", line.toUtf8().constData());
            std::fflush(file);
        });
    }
}

// Flushing and destroying the trace before fclose keeps its sink from writing to a closed file.
TSimUnit::~TSimUnit()
{
    if (timingLog_)
        std::fclose(timingLog_);
    if (trace_)
        trace_->Flush();
    trace_.reset();
    if (traceFile_)
        std::fclose(traceFile_);
}

// Each new chunk resets lastByteNs_, which pushes the stale deadline of an unfinished request
// forward.
void TSimUnit::OnReceived(const std::uint8_t* data, std::size_t count, std::int64_t nowNs)
{
    if (trace_)
        trace_->Received(TraceMs(nowNs), data, static_cast<std::uint16_t>(count));
    pending_.insert(pending_.end(), data, data + count);
    lastByteNs_ = nowNs;
    Process(nowNs);
}

// -1 means nothing is waiting, so there is no deadline.
std::int64_t TSimUnit::StaleDeadlineNs() const
{
    if (pending_.empty())
        return -1;
    return lastByteNs_ + std::max(kQuietMinNs, kQuietCharTimes * writer_.ByteTimeNs());
}

// Only one byte is given up per timeout; Process then drops whatever no longer starts anything at
// once, while a remainder that still looks like a beginning waits a fresh quiet spell, since
// lastByteNs_ is set to now.
void TSimUnit::OnQuietTimeout(std::int64_t nowNs)
{
    const std::int64_t deadline = StaleDeadlineNs();
    if (deadline < 0 || nowNs < deadline)
        return;
    if (trace_)
        trace_->Dropped(TraceMs(nowNs), pending_.data(), 1, static_cast<std::uint16_t>(pending_.size()), TDropReason::Silence);
    pending_.erase(pending_.begin());
    lastByteNs_ = nowNs;
    Process(nowNs);
}

bool TSimUnit::TakeUnplugRequest()
{
    const bool requested = unplugRequested_;
    unplugRequested_ = false;
    return requested;
}

// Stops on NeedMore, on an empty buffer, or once an unplug was asked for, leaving the rest of
// pending_ unread. In transmit mode only the switch command is looked for and drops go untraced;
// dropReason_ is current here because TryFrame always ran before a traced drop.
void TSimUnit::Process(std::int64_t nowNs)
{
    while (!pending_.empty() && !unplugRequested_) {
        TStep step = TrySwitchCommand(nowNs);
        if (step == TStep::Drop && configMode_)
            step = TryFrame(nowNs);
        if (step == TStep::NeedMore)
            return;
        if (step == TStep::Drop && trace_ && configMode_)
            trace_->Dropped(TraceMs(nowNs), pending_.data(), 1, static_cast<std::uint16_t>(pending_.size()), dropReason_);
        if (step == TStep::Drop)
            pending_.erase(pending_.begin());
    }
}

// The command is compared with the switch_command field of the current record, so a set that
// changes that field changes what is recognised. A matching prefix shorter than
// SwitchCommandLength waits for more bytes.
TSimUnit::TStep TSimUnit::TrySwitchCommand(std::int64_t nowNs)
{
    const std::uint8_t* switchCommand = BlockBytes(state_.record) + Field("switch_command").offset;
    const std::size_t available = std::min<std::size_t>(pending_.size(), SwitchCommandLength);
    if (std::memcmp(pending_.data(), switchCommand, available) != 0)
        return TStep::Drop;
    if (available < SwitchCommandLength)
        return TStep::NeedMore;
    if (trace_)
        trace_->FrameTaken(TraceMs(nowNs), pending_.data(), SwitchCommandLength);
    pending_.erase(pending_.begin(), pending_.begin() + SwitchCommandLength);
    // With --unplug-on naming the connect command the switch command is consumed, configuration
    // mode is left unchanged and nothing is answered.
    if (options_.unplugOnCommand == CmdConnect) {
        unplugRequested_ = true;
        return TStep::Consumed;
    }
    if (configMode_ && options_.deafInConfigMode) {
        Report("switch command received in configuration mode: ignored (--deaf-in-config-mode)");
        return TStep::Consumed;
    }
    // Also answered in configuration mode, so a tool that lost the connection
    // without closing it can connect again.
    configMode_ = true;
    Report("switch command received: configuration mode");
    std::vector<std::uint8_t> body(state_.versionText.begin(), state_.versionText.end());
    if (body.size() < kVersionBodyLength)
        body.resize(kVersionBodyLength, 0);
    Reply(CmdConnect, body.data(), body.size(), nowNs);
    return TStep::Consumed;
}

// Checks run in order head, four bytes for command and length, length range, known command, whole
// frame, checksum, tail; dropReason_ is set before each check so a drop names the failed one.
// Length and command are judged before the rest arrives, so a bad header is dropped without
// waiting for its claimed length.
TSimUnit::TStep TSimUnit::TryFrame(std::int64_t nowNs)
{
    dropReason_ = TDropReason::NoHead;
    if (pending_[0] != TWireFrame::Head)
        return TStep::Drop;
    if (pending_.size() < 4)
        return TStep::NeedMore;
    const std::uint8_t command = pending_[1];
    const std::size_t length = TWireFrame::LengthAt(pending_.data());
    dropReason_ = TDropReason::BadLength;
    // The longest request frame the unit takes, as long as the tool's receiver does.
    if (length < TWireFrame::MinLength || length > DefaultMaxFrameLen)
        return TStep::Drop;
    dropReason_ = TDropReason::UnknownCommand;
    if (!TWireFrame::IsKnownCommand(command))
        return TStep::Drop;
    if (pending_.size() < length)
        return TStep::NeedMore;
    dropReason_ = TDropReason::BadChecksum;
    // The checksum byte sits at length-2 and covers every byte before it; e.g. in a 7-byte frame
    // it is byte 5 over bytes 0 to 4, and byte 6 must be the tail.
    if (FrameChecksum(pending_.data(), static_cast<std::uint16_t>(length - 2)) != pending_[length - 2])
        return TStep::Drop;
    dropReason_ = TDropReason::BadTail;
    if (pending_[length - 1] != TWireFrame::Tail)
        return TStep::Drop;
    // Copied out before the erase, because the body pointer handed to OnFrame would otherwise
    // point into moved bytes.
    const std::vector<std::uint8_t> frame(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(length));
    if (trace_)
        trace_->FrameTaken(TraceMs(nowNs), frame.data(), static_cast<std::uint16_t>(length));
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(length));
    OnFrame(command, frame.data() + TWireFrame::BodyOffset, length - TWireFrame::Overhead, nowNs);
    return TStep::Consumed;
}

void TSimUnit::OnFrame(std::uint8_t command, const std::uint8_t* body, std::size_t bodyLength, std::int64_t nowNs)
{
    // Checked before the switch, so a request named by --unplug-on has no effect and gets no
    // answer.
    if (options_.unplugOnCommand == command) {
        Report(std::string(CommandName(command)) + " request: unplugging the port");
        unplugRequested_ = true;
        return;
    }
    switch (command) {
    // Close is answered with nothing; only the mode changes.
    case CmdClose:
        configMode_ = false;
        Report("close request: transmit mode");
        break;
    case CmdGetParams:
        Report("get-parameters request");
        // The body length comes from --record-bytes, not from the record's own size, so the reply
        // can be made shorter or longer than the record.
        Reply(CmdGetParams, BlockBytes(state_.record), static_cast<std::size_t>(options_.recordBytes), nowNs);
        break;
    case CmdSetParams:
        OnSetParams(body, bodyLength, nowNs);
        break;
    case CmdGetInfo:
        if (options_.noInfo) {
            Report("get-device-information request: not answering (--no-info)");
            break;
        }
        Report("get-device-information request");
        Reply(CmdGetInfo, BlockBytes(state_.info), kDeviceInfoSize, nowNs);
        break;
    // Commands that IsKnownCommand accepts but that have no case here are reported and left
    // unanswered.
    default:
        Report("frame of command " + std::to_string(command) + " ignored");
        break;
    }
}

// The verdict starts as --set-verdict; a body of any length other than kParamRecordSize is refused
// with 0, and only a verdict of 1 stores. The change is made on a copy, so a failed save leaves
// both the file and the memory as they were; without --state the record is kept in memory only.
// With --store-other ping_interval is raised by one modulo 256, so 255 becomes 0. --no-verdict
// returns before --silent-after-set can take effect.
void TSimUnit::OnSetParams(const std::uint8_t* body, std::size_t bodyLength, std::int64_t nowNs)
{
    std::uint8_t verdict = static_cast<std::uint8_t>(options_.setVerdict);
    if (bodyLength != kParamRecordSize) {
        Report("set-parameters request with a body of " + std::to_string(bodyLength) + " bytes: refused");
        verdict = kVerdictRefused;
    } else if (verdict == 1) {
        TUnitState updated = state_;
        std::memcpy(BlockBytes(updated.record), body, kParamRecordSize);
        if (options_.storeOther) // a faulty unit: keeps something else than it was sent
            SetUnsigned(updated.record, Field("ping_interval"), (GetUnsigned(updated.record, Field("ping_interval")) + 1) & 0xFFu);
        std::string error;
        if (!options_.statePath.empty() && !updated.Save(options_.statePath, error)) {
            Report("set-parameters request: " + error + "; refused");
            verdict = kVerdictRefused;
        } else {
            state_ = updated;
            Report("set-parameters request: stored");
        }
    } else {
        Report("set-parameters request: refused with verdict " + std::to_string(verdict) + " (--set-verdict)");
    }
    if (options_.noVerdict) {
        Report("set-parameters request: no verdict sent (--no-verdict)");
        return;
    }
    Reply(CmdSetParams, &verdict, 1, nowNs);
    if (options_.silentAfterSet) {
        Report("set-parameters request: answering nothing more (--silent-after-set)");
        silenced_ = true;
    }
}

// Mute or silenced returns before anything is queued, noise included. Faults apply in order:
// checksum plus one (0xFF wraps to 0x00), tail replaced, then cut to half, so --stop-mid-reply
// drops a bad checksum or tail again, e.g. a 696-byte reply is cut to 348 bytes.
void TSimUnit::Reply(std::uint8_t command, const std::uint8_t* body, std::size_t bodyLength, std::int64_t requestEndNs)
{
    if (options_.mute || silenced_)
        return;
    const QByteArray built = BuildWireFrame(
        command, QByteArray(reinterpret_cast<const char*>(body), static_cast<qsizetype>(bodyLength)));
    std::vector<std::uint8_t> frame(built.begin(), built.end());
    if (options_.badChecksum)
        frame[frame.size() - 2] = static_cast<std::uint8_t>(frame[frame.size() - 2] + 1);
    if (options_.badTail)
        frame.back() = 0xBC;
    if (options_.stopMidReply)
        frame.resize(frame.size() / 2);

    // --late-connect adds to --late for the connect reply only; e.g. 50 and 100 ms start it 150 ms
    // after the request ended.
    const int lateMs = options_.lateMs + (command == CmdConnect ? options_.lateConnectMs : 0);
    const std::int64_t start = requestEndNs + static_cast<std::int64_t>(lateMs) * 1000000;
    if (options_.noise)
        Send(kNoise, start);

    std::vector<std::vector<std::uint8_t>> pieces;
    if (options_.splitMs > 0)
        pieces = SplitPieces(frame);
    else
        pieces.push_back(frame);
    // The first piece goes out with no pause, each later one after --split milliseconds.
    const std::int64_t pause = static_cast<std::int64_t>(options_.splitMs) * 1000000;
    const std::int64_t queuedNs = MonotonicNs();
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        TPacedWriter::TSentHook onSent;
        // Only the last piece gets the timing hook, and it logs the length of the whole frame, so
        // one line is written per reply.
        if (i + 1 == pieces.size() && timingLog_) {
            std::FILE* log = timingLog_;
            const std::size_t frameLength = frame.size();
            onSent = [log, command, frameLength, requestEndNs, queuedNs](std::int64_t firstNs, std::int64_t lastNs) {
                std::fprintf(log,
                             "reply %u length %zu request_end %" PRId64 " queued %" PRId64 " first_written %" PRId64
                             " last_written %" PRId64 "\n",
                             command, frameLength, requestEndNs, queuedNs, firstNs, lastNs);
                std::fflush(log);
            };
        }
        writer_.Queue(pieces[i], start, i == 0 ? 0 : pause, std::move(onSent));
    }
    // The whole faulted frame is traced once at its planned start, not piece by piece.
    if (trace_)
        trace_->Written(TraceMs(start), frame.data(), static_cast<std::uint16_t>(frame.size()));
    if (options_.noise)
        Send(kNoise, start);
}

// Traced at the planned start time, like the replies.
void TSimUnit::Send(const std::vector<std::uint8_t>& bytes, std::int64_t startNs)
{
    if (trace_)
        trace_->Written(TraceMs(startNs), bytes.data(), static_cast<std::uint16_t>(bytes.size()));
    writer_.Queue(bytes, startNs);
}

// Messages go to stderr with the program's prefix unless --quiet was given.
void TSimUnit::Report(const std::string& text) const
{
    if (!options_.quiet)
        std::fprintf(stderr, "kestro-sim: %s\n", text.c_str());
}
