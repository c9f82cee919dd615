#pragma once

// The traffic trace: the tap's events as text, one event a line (long byte
// runs wrapped 16 bytes a line under it), for the window's trace pane, the
// command-line tool's trace files and the simulated unit's:
//
//   14:02:33.512  ->  AA 03 06 00 B3 BB        get parameters
//   14:02:33.512  ..  wait up to 3 s for parameters
//   14:02:33.540  <   696 bytes read (25 reads, the last at 14:02:33.583)
//   14:02:33.583  <-  AA 03 B8 02 ... (696 bytes, checksum ok)  parameters
//                    0000  AA 03 B8 02 01 ...
//   14:02:33.590  xx  00 FF                    2 bytes dropped: no head byte
//   14:02:36.513  ..  wait ended: timed out, no parameters within 3 s
//   14:02:40.101  =>  telnet SET-BAUDRATE 9600
//   14:02:40.104  <=  telnet SET-BAUDRATE 9600
//
// "->" is a write, "<" a read, "<-" a frame taken, "xx" bytes dropped, ".."
// a wait, "=>" and "<=" a telnet command sent and received on an RFC 2217
// connection (never frame bytes). The dial-up password and SIM PIN inside a record read "**" per
// byte unless ShowSecrets(true) was called.
//
// Noise that goes on and on (a line streaming broken frames) is shown for its
// first reads and drops; the rest of that spell of noise is only counted, in
// one line when the spell ends, so a trace stays bounded however long the
// noise lasts:
//
//   14:02:36.512  xx  more noise up to here, not shown one by one: 24816 bytes dropped
//                     (6204 bad checksum, 18612 no head byte); 24816 bytes read in 2109 reads
//
// (one line in the trace).

#include "link/LinkTap.h"

#include <QString>
#include <QStringList>
#include <QTime>

#include <functional>
#include <optional>
#include <vector>

class TTraceLog : public TLinkTap {
public:
    // Takes the lines of each event as it is complete.
    using TSink = std::function<void(const QStringList& lines)>;

    // The link clock's nowMs is the time of day now; later events are timed
    // from there.
    TTraceLog(std::uint32_t nowMs, const QTime& now, TSink sink);

    // Whether the secrets inside a record show in the clear (masked at start).
    void ShowSecrets(bool shown) { showSecrets_ = shown; }

    // Hands on a run of reads or dropped bytes still being gathered.
    void Flush();

    void Written(std::uint32_t ms, const std::uint8_t* bytes, std::uint16_t n) override;
    void Received(std::uint32_t ms, const std::uint8_t* bytes, std::uint16_t n) override;
    void FrameTaken(std::uint32_t ms, const std::uint8_t* frame, std::uint16_t length) override;
    void Dropped(std::uint32_t ms, const std::uint8_t* bytes, std::uint16_t count, std::uint16_t available,
                 TDropReason why) override;
    void WaitStarted(std::uint32_t ms, std::uint8_t command, std::uint32_t seconds) override;
    void WaitEnded(std::uint32_t ms, std::uint8_t command, TWaitEnd end) override;
    void Negotiated(std::uint32_t ms, bool sent, const std::string& what) override;

private:
    bool showSecrets_ = false;
    // Bytes sent or taken as their event's lines: a frame with what it
    // carries, anything else (the switch command, which the simulated unit
    // takes too) as text as well.
    QStringList ByteEvent(std::uint32_t ms, const char* arrow, const std::uint8_t* bytes, std::uint16_t n) const;

    struct TWait {
        std::uint8_t command;
        std::uint32_t seconds;
    };
    // Reads in a row, or bytes dropped in a row for want of a head byte, are
    // shown as one event.
    struct TRun {
        bool reads = false;       // reads, or else dropped bytes
        std::uint32_t firstMs = 0;
        std::uint32_t lastMs = 0;
        int count = 0;            // reads made, or bytes dropped
        int bytes = 0;            // bytes read
        QStringList hex;          // each dropped byte's text, masked where secret
    };
    // The run of that kind to add to, the pending one of another kind handed on.
    TRun& RunOf(bool reads, std::uint32_t ms);

    // Reads and drops shown in full in one spell of noise (between two
    // events of another kind); later ones are counted in TNoiseCount.
    static constexpr int ShownNoiseEvents = 32;
    struct TNoiseCount {
        std::uint32_t lastMs;
        std::uint64_t reads;
        std::uint64_t bytesRead;
        std::uint64_t dropped[static_cast<int>(TDropReason::Silence) + 1];
    };
    // The count of this spell's hidden noise, begun at the first.
    TNoiseCount& Hidden();
    bool HidingNoise() const { return noiseShown_ >= ShownNoiseEvents; }
    void EmitNoise(const QStringList& lines);
    // Shows the run being gathered, within the spell of noise.
    void HandOnRun();
    // Ends the spell of noise: the count of what was not shown, if anything.
    void EndNoiseSpell();

    QString Stamp(std::uint32_t ms) const;
    void Emit(const QStringList& lines);
    // Notes where a record's secrets lie when dropped bytes begin a frame
    // that carries a record, so they stay masked however they are dropped.
    void NoteRecordCandidate(const std::uint8_t* bytes, std::uint16_t available);
    bool IsSecretStreamByte(std::uint64_t position) const;

    std::uint32_t startMs_;
    QTime start_;
    TSink sink_;
    std::vector<TWait> waits_;
    std::optional<TRun> run_;            // the run being gathered
    int noiseShown_ = 0;                 // reads and drops shown in this spell of noise
    std::optional<TNoiseCount> hidden_;  // what this spell of noise did past them
    std::uint64_t consumed_ = 0;         // bytes taken or dropped so far
    std::uint64_t recordCandidateAt_ = 0;
    bool recordCandidate_ = false;
};
