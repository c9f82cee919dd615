#pragma once

// The simulated unit's behaviour: in transmit mode it listens for its switch
// command and answers it with a connect frame; in configuration mode it
// answers the tool's framed requests. Bytes it cannot use are dropped one at
// a time until something it recognises starts, as a real unit resynchronises.

#include "PacedWriter.h"

#include "link/LinkTap.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

struct TSimOptions;
class TTraceLog;
class TUnitState;

class TSimUnit {
public:
    TSimUnit(const TSimOptions& options, TUnitState& state, TPacedWriter& writer);
    TSimUnit(const TSimUnit&) = delete;
    TSimUnit& operator=(const TSimUnit&) = delete;
    ~TSimUnit();

    // Bytes from the tool, read at nowNs.
    void OnReceived(const std::uint8_t* data, std::size_t count, std::int64_t nowNs);
    // A request that stopped arriving half-way is given up after a quiet
    // spell, so it cannot block the requests behind it.
    std::int64_t StaleDeadlineNs() const;
    void OnQuietTimeout(std::int64_t nowNs);
    // Forgets half-received requests (the port was unplugged).
    void ForgetReceived() { pending_.clear(); }

    // True once a request named by --unplug-on came in; cleared by reading.
    bool TakeUnplugRequest();
    bool InConfigMode() const { return configMode_; }

private:
    enum class TStep { Consumed, NeedMore, Drop };
    // Why TryFrame dropped its first byte.
    TDropReason dropReason_ = TDropReason::NoHead;

    void Process(std::int64_t nowNs);
    TStep TryFrame(std::int64_t nowNs);
    TStep TrySwitchCommand(std::int64_t nowNs);
    void OnFrame(std::uint8_t command, const std::uint8_t* body, std::size_t bodyLength, std::int64_t nowNs);
    void OnSetParams(const std::uint8_t* body, std::size_t bodyLength, std::int64_t nowNs);
    // Queues bytes that are no reply (line noise) from startNs on.
    void Send(const std::vector<std::uint8_t>& bytes, std::int64_t startNs);
    void Reply(std::uint8_t command, const std::uint8_t* body, std::size_t bodyLength, std::int64_t requestEndNs);
    void Report(const std::string& text) const;

    const TSimOptions& options_;
    TUnitState& state_;
    TPacedWriter& writer_;
    std::vector<std::uint8_t> pending_;
    std::int64_t lastByteNs_ = 0;
    bool configMode_ = false;
    bool unplugRequested_ = false;
    bool silenced_ = false;   // --silent-after-set, once a verdict went out
    std::FILE* timingLog_ = nullptr;
    // The trace of --trace: the unit's view, "<-" what it takes, "->" what it sends.
    std::FILE* traceFile_ = nullptr;
    std::unique_ptr<TTraceLog> trace_;
};
