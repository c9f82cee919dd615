/*
 * Turns the link tap's events into timestamped text lines and hands each event's lines to the
 * sink. Writes, taken frames, waits, wait ends, telnet commands and silence drops go out through
 * Emit, which first shows any pending run and closes the current spell of noise. Reads and drops
 * are noise: consecutive reads, or consecutive no-head drops, are gathered in run_, and once 32
 * noise events have been shown in a spell the rest are only tallied in hidden_ until the next Emit
 * summarises them. consumed_ follows the stream position of taken and dropped bytes, so the secret
 * bytes of a parameter frame stay masked even when that frame is dropped piecemeal.
 */
#include "link/TraceLog.h"

#include "link/Exchanges.h"
#include "link/WireFrame.h"
#include "params/ParamRecord.h"

#include <algorithm>

namespace {

// Continuation lines of a long run hold this many bytes each, under a four-digit hex offset.
constexpr int BytesPerLine = 16;
// Byte runs up to this many stand on their event's line.
constexpr int InlineBytes = BytesPerLine;
// The byte column of an event line is at least this wide (eight bytes).
constexpr int ByteColumnWidth = 23;
// Continuation lines start under the event's byte column.
const QString ContinuationIndent(18, QLatin1Char(' '));
// Stands in for each masked byte, keeping the two-character width of a hex byte.
const QString SecretByte = QStringLiteral("**");

// Which bytes of a record are secret, from the field list.
const std::vector<bool>& SecretRecordBytes()
{
    // Built once, on first use: each ParamRecord field that IsSecretField marks has its
    // offset..offset+width bytes set.
    static const std::vector<bool> secret = [] {
        std::vector<bool> bytes(kParamRecordSize, false);
        for (const TFieldInfo& field : AllFields())
            if (field.block == TFieldBlock::ParamRecord && IsSecretField(field))
                std::fill_n(bytes.begin() + field.offset, field.width, true);
        return bytes;
    }();
    return secret;
}

bool IsSecretRecordByte(std::uint64_t offset)
{
    // Offsets past the end of a record are never secret, so a body longer than a record is shown
    // in full beyond it.
    return offset < kParamRecordSize && SecretRecordBytes()[static_cast<std::size_t>(offset)];
}

// Parameter frames carry a record, or the start of one when the unit sends
// fewer bytes than a record: the secrets are masked whatever the length.
bool CarriesRecord(std::uint8_t command)
{
    return command == CmdGetParams || command == CmdSetParams;
}

QString Hex(std::uint8_t byte)
{
    // Always two uppercase digits, for example 0x0A gives "0A".
    return QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
}

bool IsFrame(const std::uint8_t* bytes, std::uint16_t n)
{
    // Every framing rule is checked: the length field equals n, the command is known, the checksum
    // covers all but the last two bytes, and the tail closes it. For example, AA 03 06 00 B3 BB
    // passes, because AA + 03 + 06 + 00 = B3.
    return n >= TWireFrame::MinLength && bytes[0] == TWireFrame::Head && TWireFrame::LengthAt(bytes) == n
        && TWireFrame::IsKnownCommand(bytes[TWireFrame::CommandOffset])
        && FrameChecksum(bytes, static_cast<std::uint16_t>(n - 2)) == bytes[n - 2] && bytes[n - 1] == TWireFrame::Tail;
}

// A frame's bytes as text, the secrets of a record it carries masked.
QStringList FrameHex(const std::uint8_t* frame, std::uint16_t length, bool showSecrets)
{
    // Masking applies only to get and set parameter frames; other commands show every byte.
    const bool mask = !showSecrets && CarriesRecord(frame[TWireFrame::CommandOffset]);
    QStringList hex;
    hex.reserve(length);
    for (std::uint16_t i = 0; i < length; ++i) {
        // Body bytes run from offset 4 up to the checksum. In a 10-byte frame that is i = 4..7,
        // which are record offsets 0..3.
        const bool inBody = i >= TWireFrame::BodyOffset && i + 2 < length;
        const bool secret = mask && inBody && IsSecretRecordByte(i - TWireFrame::BodyOffset);
        hex << (secret ? SecretByte : Hex(frame[i]));
    }
    return hex;
}

// Printable Latin-1 characters as they are, anything else as a dot.
QString PlainText(const std::uint8_t* bytes, std::uint16_t n)
{
    QString text;
    for (std::uint16_t i = 0; i < n; ++i)
        text += (bytes[i] >= 0x20 && bytes[i] != 0x7F) ? QChar(bytes[i]) : QLatin1Char('.');
    return text;
}

// What the unit is asked for, or what it sends, by command and body.
QString FrameLabel(const std::uint8_t* frame, std::uint16_t length)
{
    const std::uint8_t command = frame[TWireFrame::CommandOffset];
    // A valid frame is at least 6 bytes long, so this never wraps for anything that passed
    // IsFrame.
    const std::uint16_t bodyLength = static_cast<std::uint16_t>(length - TWireFrame::Overhead);
    const std::uint8_t* body = frame + TWireFrame::BodyOffset;
    switch (command) {
    case CmdConnect: {
        // The version ends at the first zero byte, or after VersionMaxLength bytes or the end of
        // the body, whichever comes first.
        const auto end = std::find(body, body + std::min<int>(bodyLength, VersionMaxLength), 0);
        return QStringLiteral("connect reply, version \"%1\"")
            .arg(PlainText(body, static_cast<std::uint16_t>(end - body)));
    }
    case CmdClose:
        return QStringLiteral("close");
    case CmdGetParams:
        // Requests carry no body and replies do, so an empty body tells the two directions apart.
        return bodyLength == 0 ? QStringLiteral("get parameters") : QStringLiteral("parameters");
    case CmdSetParams:
        // A body of at least a whole record is the request. Anything shorter is the unit's
        // verdict, whose first byte is 1 for accepted.
        if (bodyLength >= kParamRecordSize)
            return QStringLiteral("set parameters");
        if (bodyLength == 0)
            return QStringLiteral("set verdict missing");
        return QStringLiteral("set verdict %1 (%2)").arg(body[0]).arg(body[0] == 1 ? "accepted" : "refused");
    case CmdGetInfo:
        return bodyLength == 0 ? QStringLiteral("get device information") : QStringLiteral("device information");
    default:
        return QStringLiteral("command %1").arg(command);
    }
}

// The replies a wait is for.
QString ReplyName(std::uint8_t command)
{
    switch (command) {
    case CmdConnect:
        return QStringLiteral("connect reply");
    case CmdGetParams:
        return QStringLiteral("parameters");
    case CmdSetParams:
        return QStringLiteral("set verdict");
    case CmdGetInfo:
        return QStringLiteral("device information");
    default:
        return QStringLiteral("a frame of command %1").arg(command);
    }
}

// An event with a run of bytes: short runs on its line, long ones shown by
// their first four bytes there and wrapped 16 a line below it.
QStringList ByteLines(const QString& head, const QStringList& hex, const QString& label, const QString& note)
{
    // Runs of up to 16 bytes stay on one line. The join is padded to 23 characters, the width of
    // eight bytes (8 × 3 − 1), so short runs line up their labels.
    const int n = static_cast<int>(hex.size());
    if (n <= InlineBytes) {
        QString line = head + QStringLiteral("  ") + hex.join(QLatin1Char(' ')).leftJustified(ByteColumnWidth);
        if (!label.isEmpty())
            line += QStringLiteral("  ") + label;
        // Without a label the padding would otherwise leave trailing spaces.
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        return {line};
    }
    // For example, a 696-byte frame reads "AA 03 B8 02 ... (696 bytes, checksum ok)" and is
    // followed by 44 continuation lines, at offsets 0000, 0010 and so on up to 02B0.
    QString first = head + QStringLiteral("  ") + hex.mid(0, 4).join(QLatin1Char(' ')) + QStringLiteral(" ... (%1 bytes").arg(n);
    if (!note.isEmpty())
        first += QStringLiteral(", ") + note;
    first += QLatin1Char(')');
    if (!label.isEmpty())
        first += QStringLiteral("  ") + label;
    QStringList lines{first};
    for (int at = 0; at < n; at += BytesPerLine)
        lines << ContinuationIndent + QStringLiteral("%1  ").arg(at, 4, 16, QLatin1Char('0')).toUpper()
                     + hex.mid(at, BytesPerLine).join(QLatin1Char(' '));
    return lines;
}

} // namespace

TTraceLog::TTraceLog(std::uint32_t nowMs, const QTime& now, TSink sink)
    : startMs_(nowMs), start_(now), sink_(std::move(sink))
{
}

QString TTraceLog::Stamp(std::uint32_t ms) const
{
    // The unsigned difference stays correct across a wrap of the 32-bit clock. For example,
    // startMs_ 1000 and ms 3500 give start_ plus 2.5 s, and QTime wraps at midnight.
    return start_.addMSecs(static_cast<int>(ms - startMs_)).toString(QStringLiteral("HH:mm:ss.zzz"));
}

void TTraceLog::Emit(const QStringList& lines)
{
    // Flushing first keeps the pending run and the hidden-noise summary ahead of this event in
    // time order.
    Flush();
    sink_(lines);
}

void TTraceLog::EmitNoise(const QStringList& lines)
{
    // Only noise counts toward the 32 events after which HidingNoise starts hiding.
    ++noiseShown_;
    sink_(lines);
}

void TTraceLog::Flush()
{
    HandOnRun();
    EndNoiseSpell();
}

void TTraceLog::HandOnRun()
{
    if (run_) {
        // The run is copied out and cleared before its lines are sent, so the next RunOf begins a
        // new run.
        const TRun run = *run_;
        run_.reset();
        const QString plural = run.count == 1 ? QString() : QStringLiteral("s");
        if (!run.reads) {
            // A no-head run counts as one noise event however many bytes it holds.
            EmitNoise(ByteLines(Stamp(run.firstMs) + QStringLiteral("  xx"), run.hex,
                                QStringLiteral("%1 byte%2 dropped: no head byte").arg(run.count).arg(plural), QString()));
        } else {
            QString line = Stamp(run.firstMs)
                + QStringLiteral("  <   %1 byte%2 read").arg(run.bytes).arg(run.bytes == 1 ? "" : "s");
            if (run.count > 1)
                line += QStringLiteral(" (%1 reads, the last at %2)").arg(run.count).arg(Stamp(run.lastMs));
            EmitNoise({line});
        }
    }
}

TTraceLog::TNoiseCount& TTraceLog::Hidden()
{
    // The count starts zeroed, arrays included, on the first hidden event of a spell.
    if (!hidden_)
        hidden_ = TNoiseCount{};
    return *hidden_;
}

void TTraceLog::EndNoiseSpell()
{
    // Cleared even when nothing was hidden, so every new spell again shows its first 32 noise
    // events.
    noiseShown_ = 0;
    if (!hidden_)
        return;
    const TNoiseCount count = *hidden_;
    hidden_.reset();
    std::uint64_t dropped = 0;
    QStringList why;
    // Indexed by TDropReason's value, so this list must follow its order from NoHead to Silence.
    static const char* const Names[] = {"no head byte", "bad length", "unknown command", "bad checksum", "bad tail",
                                        "silence"};
    // For example, 3 no-head and 5 bad-checksum bytes give "8 bytes dropped (3 no head byte, 5 bad
    // checksum)".
    for (int r = 0; r <= static_cast<int>(TDropReason::Silence); ++r) {
        if (count.dropped[r] == 0)
            continue;
        dropped += count.dropped[r];
        why << QStringLiteral("%1 %2").arg(count.dropped[r]).arg(QLatin1String(Names[r]));
    }
    QStringList parts;
    if (dropped > 0)
        parts << QStringLiteral("%1 bytes dropped (%2)").arg(dropped).arg(why.join(QStringLiteral(", ")));
    if (count.reads > 0)
        parts << QStringLiteral("%1 bytes read in %2 reads").arg(count.bytesRead).arg(count.reads);
    sink_({Stamp(count.lastMs) + QStringLiteral("  xx  more noise up to here, not shown one by one: ")
           + parts.join(QStringLiteral("; "))});
}

TTraceLog::TRun& TTraceLog::RunOf(bool reads, std::uint32_t ms)
{
    // A switch between reads and drops ends the run of the other kind, so the two never mix.
    if (run_ && run_->reads != reads)
        HandOnRun();
    if (!run_) {
        run_ = TRun{};
        run_->reads = reads;
        run_->firstMs = ms;
    }
    // lastMs advances on every addition, while firstMs keeps the run's start.
    run_->lastMs = ms;
    return *run_;
}

QStringList TTraceLog::ByteEvent(std::uint32_t ms, const char* arrow, const std::uint8_t* bytes, std::uint16_t n) const
{
    const QString head = Stamp(ms) + QStringLiteral("  ") + QLatin1String(arrow);
    // Frames show their label and, when wrapped, the note "checksum ok". Anything else is shown
    // unmasked.
    if (IsFrame(bytes, n))
        return ByteLines(head, FrameHex(bytes, n, showSecrets_), FrameLabel(bytes, n), QStringLiteral("checksum ok"));
    QStringList hex;
    for (std::uint16_t i = 0; i < n; ++i)
        hex << Hex(bytes[i]);
    // Any 6-byte non-frame is labelled as the switch command.
    QString label = n == SwitchCommandLength ? QStringLiteral("switch command") : QStringLiteral("not a frame");
    if (n <= InlineBytes)
        label += QStringLiteral(" \"%1\"").arg(PlainText(bytes, n));
    return ByteLines(head, hex, label, QString());
}

void TTraceLog::Written(std::uint32_t ms, const std::uint8_t* bytes, std::uint16_t n)
{
    Emit(ByteEvent(ms, "->", bytes, n));
}

void TTraceLog::Received(std::uint32_t ms, const std::uint8_t* /*bytes*/, std::uint16_t n)
{
    // While hiding, reads are only tallied, and the bytes are neither formatted nor gathered.
    if (HidingNoise()) {
        TNoiseCount& count = Hidden();
        count.lastMs = ms;
        ++count.reads;
        count.bytesRead += n;
        return;
    }
    // The bytes themselves show where they end up: in a frame or dropped.
    TRun& run = RunOf(true, ms);
    // A read run is not counted as shown noise until HandOnRun hands it on.
    ++run.count;
    run.bytes += n;
}

void TTraceLog::FrameTaken(std::uint32_t ms, const std::uint8_t* frame, std::uint16_t length)
{
    // Advanced before any later drop is masked, so stream positions stay aligned with the bytes
    // the scanner consumed.
    consumed_ += length;
    QStringList lines = ByteEvent(ms, "<-", frame, length);
    // Checked against the innermost open wait. A valid frame of another command is marked as
    // dropped.
    if (!waits_.empty() && IsFrame(frame, length) && waits_.back().command != frame[TWireFrame::CommandOffset])
        lines[0] += QStringLiteral(" (not awaited: dropped)");
    Emit(lines);
}

void TTraceLog::NoteRecordCandidate(const std::uint8_t* bytes, std::uint16_t available)
{
    // At least the head, command and length bytes must be in view before the candidate is judged.
    if (available < TWireFrame::BodyOffset || bytes[0] != TWireFrame::Head)
        return;
    if (CarriesRecord(bytes[TWireFrame::CommandOffset])) {
        recordCandidate_ = true;
        // Records the position before this drop's bytes are counted, so it marks the frame's head
        // byte.
        recordCandidateAt_ = consumed_;
    }
}

bool TTraceLog::IsSecretStreamByte(std::uint64_t position) const
{
    const std::uint64_t bodyStart = recordCandidateAt_ + TWireFrame::BodyOffset;
    // For example, a candidate at 100 puts the body at 104, and stream byte 110 is then record
    // offset 6.
    return !showSecrets_ && recordCandidate_ && position >= bodyStart && IsSecretRecordByte(position - bodyStart);
}

void TTraceLog::Dropped(std::uint32_t ms, const std::uint8_t* bytes, std::uint16_t count, std::uint16_t available,
                        TDropReason why)
{
    // Runs before consumed_ moves, so the candidate position is the start of this drop.
    NoteRecordCandidate(bytes, available);
    // Silence drops are never hidden; they always end the spell through Emit.
    if (HidingNoise() && why != TDropReason::Silence) {
        consumed_ += count;
        TNoiseCount& hidden = Hidden();
        hidden.lastMs = ms;
        hidden.dropped[static_cast<int>(why)] += count;
        return;
    }
    QStringList hex;
    for (std::uint16_t i = 0; i < count; ++i)
        hex << (IsSecretStreamByte(consumed_ + i) ? SecretByte : Hex(bytes[i]));
    consumed_ += count;

    if (why == TDropReason::NoHead) {
        TRun& run = RunOf(false, ms);
        run.count += count;
        run.hex += hex;
        return;
    }
    // The frame that was being read is described only when its length field is in view.
    const QString candidate = available >= TWireFrame::BodyOffset
        ? QStringLiteral("frame of %1 bytes (command %2)").arg(TWireFrame::LengthAt(bytes)).arg(bytes[TWireFrame::CommandOffset])
        : QString();
    const std::uint16_t length = available >= TWireFrame::BodyOffset ? TWireFrame::LengthAt(bytes) : 0;
    QString reason;
    switch (why) {
    case TDropReason::NoHead:
        break;
    case TDropReason::BadLength:
        reason = QStringLiteral("bad length %1").arg(length);
        break;
    case TDropReason::UnknownCommand:
        reason = QStringLiteral("unknown command %1").arg(bytes[TWireFrame::CommandOffset]);
        break;
    case TDropReason::BadChecksum:
        reason = QStringLiteral("bad checksum %1 (the bytes sum to %2) of a %3")
                     .arg(Hex(bytes[length - 2]), Hex(FrameChecksum(bytes, static_cast<std::uint16_t>(length - 2))),
                          candidate);
        break;
    case TDropReason::BadTail:
        reason = QStringLiteral("bad tail byte %1 of a %2").arg(Hex(bytes[length - 1]), candidate);
        break;
    case TDropReason::Silence:
        reason = bytes[0] == TWireFrame::Head && count >= TWireFrame::BodyOffset
            ? QStringLiteral("silence inside a %1").arg(candidate)
            : QStringLiteral("silence inside a frame");
        break;
    }
    const QStringList lines = ByteLines(Stamp(ms) + QStringLiteral("  xx"), hex,
                                        QStringLiteral("%1 byte%2 dropped: %3").arg(count).arg(count == 1 ? "" : "s").arg(reason),
                                        QString());
    // What a wait left unread when it ended is the end of its noise.
    if (why == TDropReason::Silence) {
        Emit(lines);
        return;
    }
    // A pending read run is shown before this drop, so the lines keep their order.
    HandOnRun();
    EmitNoise(lines);
}

void TTraceLog::WaitStarted(std::uint32_t ms, std::uint8_t command, std::uint32_t seconds)
{
    // Waits nest. WaitEnded pops the innermost one, and FrameTaken compares against it.
    waits_.push_back({command, seconds});
    Emit({Stamp(ms) + QStringLiteral("  ..  wait up to %1 s for %2").arg(seconds).arg(ReplyName(command))});
}

void TTraceLog::WaitEnded(std::uint32_t ms, std::uint8_t command, TWaitEnd end)
{
    std::uint32_t seconds = 0;
    if (!waits_.empty()) {
        // Without an open wait, the timeout line reports 0 s.
        seconds = waits_.back().seconds;
        waits_.pop_back();
    }
    QString outcome;
    switch (end) {
    case TWaitEnd::FrameTaken:
        outcome = QStringLiteral("%1 taken").arg(ReplyName(command));
        break;
    case TWaitEnd::TimedOut:
        outcome = QStringLiteral("timed out, no %1 within %2 s").arg(ReplyName(command)).arg(seconds);
        break;
    case TWaitEnd::Stopped:
        outcome = QStringLiteral("stopped on request, no %1 yet").arg(ReplyName(command));
        break;
    case TWaitEnd::PortGone:
        outcome = QStringLiteral("the port disappeared, no %1 came").arg(ReplyName(command));
        break;
    }
    Emit({Stamp(ms) + QStringLiteral("  ..  wait ended: ") + outcome});
}

void TTraceLog::Negotiated(std::uint32_t ms, bool sent, const std::string& what)
{
    // "=>" marks a command sent and "<=" one received.
    Emit({Stamp(ms) + (sent ? QStringLiteral("  =>  telnet ") : QStringLiteral("  <=  telnet "))
          + QString::fromStdString(what)});
}
