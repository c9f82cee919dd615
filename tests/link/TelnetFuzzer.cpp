// libFuzzer target for the telnet layer of an RFC 2217 connection. The
// input's first two bytes choose how the rest is split into pieces on the way
// in; the rest is what the server sends. The layer must give the same data,
// answers and states however the bytes are split, never more data than came
// in, bounded answers; and once it is back between commands, an escaped
// record frame behind the server's bytes must come out whole, 0xFF bytes and
// all, at the end of the data the scanner reads.

#include "link/ports/TelnetCodec.h"
#include "link/WireFrame.h"

#include <algorithm>

#include <cstdlib>
#include <vector>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

struct TOutcome {
    std::vector<std::uint8_t> data;
    std::vector<std::uint8_t> answers;
    std::uint32_t errors = 0;
    std::uint32_t abandoned = 0;
    bool inSubnegotiation = false;
    bool operator==(const TOutcome& o) const
    {
        return data == o.data && answers == o.answers && errors == o.errors && abandoned == o.abandoned
            && inSubnegotiation == o.inSubnegotiation;
    }
};

TOutcome Feed(TTelnetCodec& codec, const std::uint8_t* bytes, std::size_t size, std::uint16_t splitSeed)
{
    TOutcome outcome;
    std::uint32_t state = splitSeed | 1u;
    for (std::size_t at = 0; at < size;) {
        state ^= state << 7;
        state ^= state >> 9;
        const std::size_t piece = splitSeed == 0 ? size : std::min<std::size_t>(size - at, 1 + state % 64);
        codec.Receive(bytes + at, piece, outcome.data);
        const std::vector<std::uint8_t> answers = codec.TakeToSend();
        outcome.answers.insert(outcome.answers.end(), answers.begin(), answers.end());
        // The events of each piece are taken, as the link does.
        Check(codec.TakeEvents().size() <= piece + 1);
        at += piece;
    }
    outcome.errors = codec.ProtocolErrors();
    outcome.abandoned = codec.AbandonedSubnegotiations();
    outcome.inSubnegotiation = codec.InSubnegotiation();
    return outcome;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size)
{
    if (size < 2)
        return 0;
    const auto splitSeed = static_cast<std::uint16_t>(input[0] | (input[1] << 8));
    const std::uint8_t* bytes = input + 2;
    const std::size_t n = size - 2;

    TTelnetCodec split;
    split.Start();
    split.TakeToSend();
    split.TakeEvents();
    const TOutcome pieces = Feed(split, bytes, n, splitSeed);
    TTelnetCodec whole;
    whole.Start();
    whole.TakeToSend();
    whole.TakeEvents();
    Check(Feed(whole, bytes, n, 0) == pieces);
    Check(pieces.data.size() <= n);
    // Every answer is a three-byte refusal or agreement, a bounded number
    // per option and direction.
    Check(pieces.answers.size() % 3 == 0);
    Check(pieces.answers.size() <= 3u * 2 * 256 * (TTelnetCodec::MaxRefusals + n / 3 + 1));

    // Back between commands, then a record frame holding 0xFF bytes: the
    // scanner takes it whole from the data.
    const std::uint8_t close[] = {Telnet::Iac, Telnet::Se};
    // A command byte with no option: ends an IAC, is an option after a verb,
    // opens a subnegotiation's content after SB.
    const std::uint8_t nop = 241;
    std::vector<std::uint8_t> data = pieces.data;
    for (int i = 0; i < 3 && !split.InData(); ++i) {
        if (split.InSubnegotiation())
            split.Receive(close, sizeof close, data);
        else
            split.Receive(&nop, 1, data);
    }
    Check(split.InData());
    std::vector<std::uint8_t> body(690, 0xFF);
    for (std::size_t i = 0; i < n && i < body.size(); ++i)
        body[i] = bytes[i];
    std::uint8_t frame[696];
    BuildWireFrameInto(frame, 3, body.data(), static_cast<std::uint16_t>(body.size()));
    const std::vector<std::uint8_t> escaped = TTelnetCodec::Escape(frame, sizeof frame);
    split.Receive(escaped.data(), escaped.size(), data);
    Check(data.size() >= sizeof frame && std::equal(frame, frame + sizeof frame, data.end() - sizeof frame));
    return 0;
}
