// The telnet layer of an RFC 2217 connection as byte tables: what comes out
// as data, what is answered and what is refused, for bytes from the server
// in every split.

#include "ScriptedLine.h"

#include "link/RxBuffer.h"
#include "link/ports/TelnetCodec.h"
#include "link/WireFrame.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

using namespace Telnet;

// Feeds the bytes in pieces cut at the given positions; the data out.
TBytes Decode(TTelnetCodec& codec, const TBytes& stream, const std::vector<std::size_t>& cuts = {})
{
    TBytes data;
    std::size_t from = 0;
    for (std::size_t cut : cuts) {
        codec.Receive(stream.data() + from, cut - from, data);
        from = cut;
    }
    codec.Receive(stream.data() + from, stream.size() - from, data);
    return data;
}

TBytes Escaped(const TBytes& data) { return TTelnetCodec::Escape(data.data(), data.size()); }

TBytes Verb(std::uint8_t verb, std::uint8_t option) { return {Iac, verb, option}; }

TBytes ComPortFromServer(std::uint8_t command, const TBytes& value)
{
    TBytes bytes = {Iac, Sb, ComPortOption, static_cast<std::uint8_t>(command + ComPort::ServerOffset)};
    const TBytes escaped = Escaped(value);
    bytes.insert(bytes.end(), escaped.begin(), escaped.end());
    bytes.insert(bytes.end(), {Iac, Se});
    return bytes;
}

// A record frame whose body holds every byte value, 0xFF included.
TBytes FrameWithEveryByte()
{
    TBytes body(690);
    std::iota(body.begin(), body.end(), std::uint8_t{0});
    return Frame(3, body);
}

TEST(TelnetCodec, EscapesEveryIacAndNothingElse)
{
    EXPECT_EQ(Escaped(Hex("AA FF 00 FF FF BB")), Hex("AA FF FF 00 FF FF FF FF BB"));
    EXPECT_EQ(Escaped(Hex("01 02")), Hex("01 02"));
}

// An IAC at every position of a short run of data, the stream cut at every
// position: the same data comes out.
TEST(TelnetCodec, AnIacAtEveryPositionInEverySplitComesOutOnce)
{
    for (std::size_t at = 0; at < 8; ++at) {
        TBytes data = Hex("AA 03 06 00 B3 BB 10 20");
        data[at] = 0xFF;
        const TBytes stream = Escaped(data);
        for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
            for (std::size_t second = cut; second <= stream.size(); ++second) {
                TTelnetCodec codec;
                EXPECT_EQ(Decode(codec, stream, {cut, second}), data) << "IAC at " << at << ", cut at " << cut << " and " << second;
                EXPECT_EQ(codec.ProtocolErrors(), 0u);
            }
        }
    }
}

// Commands the server may send at any time, between any two data bytes:
// none of their bytes reaches the data.
struct TInterleaved {
    const char* name;
    TBytes command;
};
void PrintTo(const TInterleaved& c, std::ostream* os) { *os << c.name; }

class TelnetCommandsInData : public ::testing::TestWithParam<TInterleaved> {};

TEST_P(TelnetCommandsInData, StayOutOfTheDataWhereverAndHoweverSplit)
{
    const TBytes frame = FrameWithEveryByte();
    const TBytes escaped = Escaped(frame);
    // Only between whole data bytes: never between an IAC and its double.
    for (std::size_t at = 0; at <= escaped.size(); at += 37) {
        if (at > 0 && escaped[at - 1] == Iac && (at < 2 || escaped[at - 2] != Iac))
            continue;
        TBytes stream(escaped.begin(), escaped.begin() + static_cast<std::ptrdiff_t>(at));
        stream.insert(stream.end(), GetParam().command.begin(), GetParam().command.end());
        stream.insert(stream.end(), escaped.begin() + static_cast<std::ptrdiff_t>(at), escaped.end());
        TTelnetCodec codec;
        codec.Start();
        codec.TakeToSend();
        const std::size_t middle = at + GetParam().command.size() / 2;
        EXPECT_EQ(Decode(codec, stream, {middle}), frame) << "at " << at;
        EXPECT_EQ(codec.ProtocolErrors(), 0u);
        EXPECT_FALSE(codec.InSubnegotiation());
    }
}

INSTANTIATE_TEST_SUITE_P(Table, TelnetCommandsInData, ::testing::Values(
    TInterleaved{"NotifyLineState", ComPortFromServer(ComPort::NotifyLineState, {0x60})},
    TInterleaved{"NotifyModemState", ComPortFromServer(ComPort::NotifyModemState, {0xFF})},
    TInterleaved{"BaudAnswerWithIac", ComPortFromServer(ComPort::SetBaudRate, Hex("00 00 FF FF"))},
    TInterleaved{"UnknownOption", TBytes{Iac, Sb, 24, 1, Iac, Se}},
    TInterleaved{"Nop", TBytes{Iac, 241}},
    TInterleaved{"StraySe", TBytes{Iac, Se}},
    TInterleaved{"WillEcho", Verb(Will, 1)},
    TInterleaved{"DoTimingMark", Verb(Do, 6)}));

// RFC 1143: each request from the server and what this side answers, from
// the state the start leaves (BINARY and COM-PORT-OPTION asked for).
struct TNegotiation {
    const char* name;
    TBytes received;
    TBytes answered;
};
void PrintTo(const TNegotiation& c, std::ostream* os) { *os << c.name; }

class TelnetNegotiation : public ::testing::TestWithParam<TNegotiation> {};

TEST_P(TelnetNegotiation, AnswersPerRfc1143)
{
    TTelnetCodec codec;
    codec.Start();
    EXPECT_EQ(codec.TakeToSend(), Hex("FF FB 00 FF FD 00 FF FB 2C"));
    Decode(codec, GetParam().received);
    EXPECT_EQ(codec.TakeToSend(), GetParam().answered);
}

INSTANTIATE_TEST_SUITE_P(Table, TelnetNegotiation, ::testing::Values(
    // Answers to what was asked for are not answered again.
    TNegotiation{"AgreedBinaryAndComPort", Hex("FF FD 00 FF FB 00 FF FD 2C"), {}},
    TNegotiation{"RefusedComPort", Hex("FF FE 2C"), {}},
    TNegotiation{"RefusedBinary", Hex("FF FC 00 FF FE 00"), {}},
    // Offers of an option that is taken, and of ones that are not.
    TNegotiation{"OffersSuppressGoAhead", Hex("FF FB 03 FF FD 03"), Hex("FF FD 03 FF FB 03")},
    TNegotiation{"OffersEcho", Hex("FF FB 01"), Hex("FF FE 01")},
    TNegotiation{"AsksForTerminalType", Hex("FF FD 18"), Hex("FF FC 18")},
    // A refusal of something never on is not answered: no loop.
    TNegotiation{"RefusesWhatIsOff", Hex("FF FC 01 FF FE 18"), {}},
    // Something agreed and then withdrawn is confirmed off once.
    TNegotiation{"WithdrawsSuppressGoAhead", Hex("FF FB 03 FF FC 03 FF FC 03"), Hex("FF FD 03 FF FE 03")},
    // An agreed option asked for again is not answered again.
    TNegotiation{"RepeatsDoBinary", Hex("FF FD 00 FF FD 00 FF FD 00"), {}}));

TEST(TelnetCodec, TheOptionStatesFollowTheServersAnswers)
{
    TTelnetCodec codec;
    codec.Start();
    Decode(codec, Hex("FF FD 2C FF FD 00"));
    EXPECT_TRUE(codec.ComPortAgreed());
    EXPECT_FALSE(codec.BinaryBothWays());
    Decode(codec, Hex("FF FB 00"));
    EXPECT_TRUE(codec.BinaryBothWays());
    EXPECT_FALSE(codec.BinaryRefused());
    EXPECT_FALSE(codec.ComPortRefused());

    TTelnetCodec refusing;
    refusing.Start();
    Decode(refusing, Hex("FF FE 2C FF FC 00"));
    EXPECT_TRUE(refusing.ComPortRefused());
    EXPECT_TRUE(refusing.BinaryRefused());
}

// A storm of option requests: every option asked for again and again. The
// answers stay bounded and nothing is answered for ever.
TEST(TelnetCodec, AnOptionStormIsAnsweredABoundedNumberOfTimes)
{
    TTelnetCodec codec;
    codec.Start();
    codec.TakeToSend();
    TBytes storm;
    for (int round = 0; round < 50; ++round)
        for (int option = 0; option < 256; ++option)
            for (std::uint8_t verb : {Will, Do, Wont, Dont})
                storm.insert(storm.end(), {Iac, verb, static_cast<std::uint8_t>(option)});
    EXPECT_TRUE(Decode(codec, storm).empty());
    const TBytes answers = codec.TakeToSend();
    // At most MaxRefusals refusals per option and direction, and for the
    // options taken an agreement and a confirmation of each withdrawal.
    EXPECT_LE(answers.size(), 3u * 2 * 256 * (TTelnetCodec::MaxRefusals + 2 * 50));
    EXPECT_LE(answers.size(), 3u * 2 * 256 * TTelnetCodec::MaxRefusals + 3u * 3 * 2 * 2 * 50);
    EXPECT_EQ(codec.ProtocolErrors(), 0u);
}

TEST(TelnetCodec, ComPortAnswersAreKeptWithIacUnescaped)
{
    TTelnetCodec codec;
    codec.Start();
    Decode(codec, Hex("FF FD 2C"));
    TBytes data;
    const TBytes stream = ComPortFromServer(ComPort::SetBaudRate, Hex("00 01 C2 FF"));
    for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
        codec.ForgetComPortAnswers();
        EXPECT_TRUE(Decode(codec, stream, {cut}).empty());
        ASSERT_TRUE(codec.ComPortAnswer(ComPort::SetBaudRate).has_value()) << "cut at " << cut;
        EXPECT_EQ(*codec.ComPortAnswer(ComPort::SetBaudRate), Hex("00 01 C2 FF"));
    }
    EXPECT_FALSE(codec.ComPortAnswer(ComPort::SetParity).has_value());
}

TEST(TelnetCodec, CommandsAreSentWithTheirValuesEscaped)
{
    TTelnetCodec codec;
    codec.SendComPort(ComPort::SetBaudRate, Hex("00 00 FF 00"));
    EXPECT_EQ(codec.TakeToSend(), Hex("FF FA 2C 01 00 00 FF FF 00 FF F0"));
    const std::vector<TTelnetEvent> events = codec.TakeEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(events[0].Sent);
    EXPECT_EQ(events[0].Text, "SET-BAUDRATE 65280");
}

// What is no telnet: counted, dropped, and the data around it kept.
struct TGarbage {
    const char* name;
    TBytes stream;
    TBytes data;
};
void PrintTo(const TGarbage& c, std::ostream* os) { *os << c.name; }

class TelnetGarbage : public ::testing::TestWithParam<TGarbage> {};

TEST_P(TelnetGarbage, IsAProtocolErrorAndStaysOutOfTheData)
{
    TTelnetCodec codec;
    codec.Start();
    Decode(codec, Hex("FF FD 2C"));
    EXPECT_EQ(Decode(codec, GetParam().stream), GetParam().data);
    EXPECT_EQ(codec.ProtocolErrors(), 1u);
    EXPECT_TRUE(codec.InData());
}

INSTANTIATE_TEST_SUITE_P(Table, TelnetGarbage, ::testing::Values(
    TGarbage{"IacBeforeAPlainByte", Hex("31 FF 41 32"), Hex("31 32")},
    TGarbage{"IacInsideASubnegotiation", Hex("31 FF FA 2C 65 00 FF 41 32"), Hex("31 32")},
    TGarbage{"ShortBaudAnswer", Hex("31 FF FA 2C 65 00 25 FF F0 32"), Hex("31 32")},
    TGarbage{"LongParityAnswer", Hex("31 FF FA 2C 67 01 01 FF F0 32"), Hex("31 32")},
    TGarbage{"EmptyComPortSubnegotiation", Hex("31 FF FA 2C FF F0 32"), Hex("31 32")}));

// A subnegotiation of 64 KB: given up after MaxSubnegotiation bytes, its
// rest is data again (noise to the scanner), and a frame behind it arrives.
TEST(TelnetCodec, A64KilobyteSubnegotiationIsGivenUpAndTheFrameBehindItArrives)
{
    TBytes stream = {Iac, Sb, 24};
    stream.insert(stream.end(), 64 * 1024, 0x41);
    stream.insert(stream.end(), {Iac, Se});
    const TBytes frame = FrameWithEveryByte();
    const TBytes escaped = Escaped(frame);
    stream.insert(stream.end(), escaped.begin(), escaped.end());

    TTelnetCodec codec;
    TBytes data;
    for (std::size_t from = 0; from < stream.size(); from += 1000)
        codec.Receive(stream.data() + from, std::min<std::size_t>(1000, stream.size() - from), data);
    EXPECT_EQ(codec.AbandonedSubnegotiations(), 1u);
    EXPECT_FALSE(codec.InSubnegotiation());
    ASSERT_GE(data.size(), frame.size());
    EXPECT_TRUE(std::equal(frame.begin(), frame.end(), data.end() - static_cast<std::ptrdiff_t>(frame.size())));
    EXPECT_LE(data.size(), stream.size());
}

TEST(TelnetCodec, ASubnegotiationWithoutItsEndSwallowsNoMoreThanItsBound)
{
    TTelnetCodec codec;
    TBytes stream = {Iac, Sb, ComPortOption, 101, 0};
    TBytes data = Decode(codec, stream);
    EXPECT_TRUE(codec.InSubnegotiation());
    EXPECT_TRUE(data.empty());
    const TBytes frame = Frame(3, TBytes(TTelnetCodec::MaxSubnegotiation, 0x11));
    data = Decode(codec, frame);
    EXPECT_EQ(codec.AbandonedSubnegotiations(), 1u);
    EXPECT_EQ(data.size(), frame.size() - (TTelnetCodec::MaxSubnegotiation - 1));
}

// The server's connection reset in the middle of a frame: a new connection
// starts a new telnet layer, and the half frame of the old one never joins
// the bytes of the new.
TEST(TelnetCodec, AResetMidFrameLeavesNothingForTheNextConnection)
{
    const TBytes frame = FrameWithEveryByte();
    const TBytes escaped = Escaped(frame);
    TTelnetCodec before;
    TBytes data = Decode(before, TBytes(escaped.begin(), escaped.begin() + 301));
    EXPECT_LT(data.size(), frame.size());

    TTelnetCodec after;
    EXPECT_EQ(Decode(after, escaped), frame);
}

} // namespace
