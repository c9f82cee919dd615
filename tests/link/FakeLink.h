#pragma once

// A link on a scripted line and a fake clock: the unit's answers are scripted
// per request, every byte written is recorded, and the line can be lost at
// any byte position in either direction. Waits move the clock on at once.

#include "ScriptedLine.h"

#include "link/Link.h"

#include <memory>

#include <deque>

// The port under a fake link.
class TFakePort : public TPort {
public:
    explicit TFakePort(std::uint32_t gapLimitMs);

    void Answer(const TBytes& bytes, std::uint64_t delayMs, double perByteMs);

    TOpenResult OpenResult{};
    long LoseAtWrittenByte = -1;
    long LoseAtReadByte = -1;
    double WriteByteMs = 0;
    TBytes Written;
    TScriptedLine& Line() { return line_; }

    TOpenResult Open(const TLineSettings& settings) override;
    void Close() override;
    bool IsOpen() override { return open_; }
    void Write(const std::uint8_t* bytes, std::uint16_t n) override;
    void DiscardWaiting() override;
    std::uint16_t BytesWaiting() override;
    std::uint16_t Read(std::uint8_t* dest, std::uint16_t n) override;
    void WaitForBytes(std::uint32_t ms) override { line_.WaitForBytes(ms); }
    void HandleEvents(std::uint32_t ms) override { line_.HandleEvents(ms); }
    std::uint32_t FrameGapLimitMs() override { return line_.FrameGapLimitMs(); }
    std::uint32_t NowMs() override { return line_.NowMs(); }
    std::uint32_t LineBaud() override { return line_.LineBaud(); }

private:
    struct TAnswer {
        TBytes Bytes;
        std::uint64_t DelayMs;
        double PerByteMs;
    };
    void Lose();

    TScriptedLine line_;
    std::deque<TAnswer> answers_;
    bool open_ = false;
    long read_ = 0;
};

class TFakeLink : public TLink {
public:
    explicit TFakeLink(std::uint32_t gapLimitMs = 50);

    // The unit's answer to the next write: these bytes arrive, starting
    // delayMs after it, one every perByteMs (0: all at once). An empty
    // answer is silence.
    void Answer(const TBytes& bytes, std::uint64_t delayMs = 5, double perByteMs = 0)
    {
        port_.Answer(bytes, delayMs, perByteMs);
    }
    TScriptedLine& Line() { return port_.Line(); }

private:
    explicit TFakeLink(std::unique_ptr<TFakePort> port);
    TFakeLink(TFakePort& port, std::unique_ptr<TFakePort>&& owner);
    TFakePort& port_;

public:
    // What the next Open gives.
    TOpenResult& OpenResult;
    // The line is lost once this many bytes have been written, or read, in
    // all (-1: never): the port is closed right after the byte that makes the
    // count (with 0, before the first), the rest of that write or read goes
    // nowhere.
    long& LoseAtWrittenByte;
    long& LoseAtReadByte;
    // The time each written byte takes to leave (0: a write is instant). A
    // write then lets the handlers due meanwhile run, as the window's events
    // do, and gives up at a stop request or a closed port, as the serial
    // port's does; an answer comes only to a request written whole.
    double& WriteByteMs;
    // Every byte written while the port was open, in order.
    TBytes& Written;
};

// An open that fails for that reason.
TOpenResult OpenFails(TReasonKind kind, long systemError = 0, const QString& group = {});
