#pragma once

// The Telnet layer of an RFC 2217 connection, as a pure state machine: bytes
// from the server go in, and out come the data bytes, the answers to send
// back and one event per telnet command for the trace. No socket, no clock:
// the link feeds it what it reads and sends what it asks.
//
// What it guarantees for any bytes at all, in any split:
//  - data comes out exactly as the server escaped it (IAC IAC is one 0xFF
//    byte), never mixed with a command, and never more bytes than went in;
//  - memory stays bounded: a subnegotiation keeps at most MaxKeptPayload
//    bytes, and one running past MaxSubnegotiation bytes without its end is
//    given up (its rest is data again);
//  - options are negotiated by the Q method of RFC 1143: BINARY both ways,
//    COM-PORT-OPTION from this side and SUPPRESS-GO-AHEAD both ways are
//    taken, every other option refused; a refusal is never answered, and an
//    option the server asks for again and again is refused at most
//    MaxRefusals times, so no exchange of commands loops.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Telnet {
constexpr std::uint8_t Iac = 255;
constexpr std::uint8_t Dont = 254;
constexpr std::uint8_t Do = 253;
constexpr std::uint8_t Wont = 252;
constexpr std::uint8_t Will = 251;
constexpr std::uint8_t Sb = 250;
constexpr std::uint8_t Se = 240;

constexpr std::uint8_t Binary = 0;
constexpr std::uint8_t SuppressGoAhead = 3;
constexpr std::uint8_t ComPortOption = 44;

// COM-PORT-OPTION commands from the client; the server answers with the
// same code plus ServerOffset.
namespace ComPort {
constexpr std::uint8_t Signature = 0;
constexpr std::uint8_t SetBaudRate = 1;
constexpr std::uint8_t SetDataSize = 2;
constexpr std::uint8_t SetParity = 3;
constexpr std::uint8_t SetStopSize = 4;
constexpr std::uint8_t SetControl = 5;
constexpr std::uint8_t NotifyLineState = 6;
constexpr std::uint8_t NotifyModemState = 7;
constexpr std::uint8_t FlowControlSuspend = 8;
constexpr std::uint8_t FlowControlResume = 9;
constexpr std::uint8_t SetLineStateMask = 10;
constexpr std::uint8_t SetModemStateMask = 11;
constexpr std::uint8_t PurgeData = 12;
constexpr std::uint8_t ServerOffset = 100;

constexpr std::uint8_t ParityNone = 1;
constexpr std::uint8_t ParityOdd = 2;
constexpr std::uint8_t ParityEven = 3;
constexpr std::uint8_t StopOne = 1;
constexpr std::uint8_t StopTwo = 2;
constexpr std::uint8_t NoFlowControl = 1;
constexpr std::uint8_t PurgeReceive = 1;
} // namespace ComPort
} // namespace Telnet

// One telnet command sent or received, in words for the trace
// ("DO COM-PORT-OPTION", "SET-BAUDRATE 9600").
struct TTelnetEvent {
    bool Sent = false;
    std::string Text;
};

class TTelnetCodec {
public:
    static constexpr std::size_t MaxKeptPayload = 64;
    static constexpr std::size_t MaxSubnegotiation = 4096;
    static constexpr int MaxRefusals = 4;

    TTelnetCodec();

    // Asks for BINARY both ways and offers COM-PORT-OPTION; the bytes are
    // queued for sending.
    void Start();
    // Takes bytes from the server; their data bytes are appended to data.
    void Receive(const std::uint8_t* bytes, std::size_t n, std::vector<std::uint8_t>& data);
    // Queues a COM-PORT-OPTION command with its value (escaped here).
    void SendComPort(std::uint8_t command, const std::vector<std::uint8_t>& value);

    // Bytes to send to the server (answers and commands), handed over once.
    std::vector<std::uint8_t> TakeToSend();
    // The commands sent and received since the last call.
    std::vector<TTelnetEvent> TakeEvents();

    // Data to send, with every 0xFF doubled.
    static std::vector<std::uint8_t> Escape(const std::uint8_t* bytes, std::size_t n);

    // The option states.
    bool BinaryBothWays() const;
    bool ComPortAgreed() const;
    // The server refused BINARY in a direction, or COM-PORT-OPTION.
    bool BinaryRefused() const;
    bool ComPortRefused() const;

    // The server's last answer to a COM-PORT-OPTION command (its value).
    std::optional<std::vector<std::uint8_t>> ComPortAnswer(std::uint8_t command) const;
    // Forgets the answers (before asking again).
    void ForgetComPortAnswers();

    // Between commands: the next byte is data or begins a command.
    bool InData() const { return state_ == TState::Data; }
    // Inside a subnegotiation whose end has not come yet.
    bool InSubnegotiation() const { return state_ == TState::Sub || state_ == TState::SubIac; }
    // Subnegotiations given up for want of their end, and commands that are
    // not telnet (IAC followed by a byte below 240, a malformed COM-PORT
    // answer), since the start.
    std::uint32_t AbandonedSubnegotiations() const { return abandoned_; }
    std::uint32_t ProtocolErrors() const { return protocolErrors_; }

private:
    enum class TState : std::uint8_t { Data, Iac, Verb, SubOption, Sub, SubIac };
    // RFC 1143's states of one side of an option; WantNo never arises: this
    // side never withdraws an option it asked for.
    enum class TSide : std::uint8_t { No, Yes, WantYes };

    void Command(std::uint8_t command);
    void Negotiate(std::uint8_t verb, std::uint8_t option);
    void EndSubnegotiation();
    void ComPortFromServer();
    void SendVerb(std::uint8_t verb, std::uint8_t option);
    void Refuse(std::uint8_t verb, std::uint8_t option, int& refusals);
    void Event(bool sent, std::string text);
    void ProtocolError(std::string text);

    TState state_ = TState::Data;
    std::uint8_t verb_ = 0;
    std::uint8_t subOption_ = 0;
    std::vector<std::uint8_t> payload_;
    std::size_t subLength_ = 0;

    TSide us_[256];
    TSide him_[256];
    int usRefusals_[256];
    int himRefusals_[256];
    bool binaryRefused_ = false;
    bool comPortRefused_ = false;

    std::optional<std::vector<std::uint8_t>> answers_[Telnet::ComPort::PurgeData + 1];
    std::vector<std::uint8_t> toSend_;
    std::vector<TTelnetEvent> events_;
    std::uint32_t abandoned_ = 0;
    std::uint32_t protocolErrors_ = 0;
};
