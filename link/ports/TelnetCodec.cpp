/*
 * Turns the bytes an RFC 2217 server sends into data bytes, negotiation replies and trace events,
 * one byte at a time, through the state machine in Receive. Receive undoes IAC doubling for data
 * and hands commands to Command, option verbs to Negotiate and finished subnegotiations to
 * EndSubnegotiation, which keeps the server's COM-PORT-OPTION answers in answers_. Start, the
 * negotiation replies and SendComPort all append to toSend_, and every command sent or seen
 * appends to events_, until the link takes them with TakeToSend and TakeEvents. The parser state
 * survives between calls, so a command split across two reads is finished by the next call.
 */
#include "link/ports/TelnetCodec.h"

#include <algorithm>

namespace {

using namespace Telnet;

std::string OptionName(std::uint8_t option)
{
    switch (option) {
    case Binary:
        return "BINARY";
    case 1:
        return "ECHO";
    case SuppressGoAhead:
        return "SUPPRESS-GO-AHEAD";
    case 5:
        return "STATUS";
    case 6:
        return "TIMING-MARK";
    case 24:
        return "TERMINAL-TYPE";
    case 31:
        return "NAWS";
    case 32:
        return "TERMINAL-SPEED";
    case 33:
        return "REMOTE-FLOW-CONTROL";
    case 34:
        return "LINEMODE";
    case 39:
        return "NEW-ENVIRON";
    case ComPortOption:
        return "COM-PORT-OPTION";
    default:
        return "option " + std::to_string(option);
    }
}

std::string VerbName(std::uint8_t verb)
{
    switch (verb) {
    case Will:
        return "WILL";
    case Wont:
        return "WONT";
    case Do:
        return "DO";
    default:
        // Every caller passes one of the four verbs: the one Negotiate gets is stored by Command
        // only for WILL, WONT, DO and DONT, so DONT is the only value left for this branch.
        return "DONT";
    }
}

// The commands between IAC and a byte below SB that carry no option.
std::string CommandName(std::uint8_t command)
{
    static const char* const names[] = {"NOP", "DATA-MARK", "BREAK", "INTERRUPT-PROCESS", "ABORT-OUTPUT",
                                        "ARE-YOU-THERE", "ERASE-CHARACTER", "ERASE-LINE", "GO-AHEAD"};
    // Command reaches this only for bytes 241 to 249, because it handles 240 and 250 to 254
    // itself; for example 241 gives index 0, "NOP", and 249 gives index 8, "GO-AHEAD".
    return names[command - 241];
}

std::string ComPortName(std::uint8_t command)
{
    static const char* const names[] = {"SIGNATURE",          "SET-BAUDRATE",       "SET-DATASIZE",
                                        "SET-PARITY",         "SET-STOPSIZE",       "SET-CONTROL",
                                        "NOTIFY-LINESTATE",   "NOTIFY-MODEMSTATE",  "FLOWCONTROL-SUSPEND",
                                        "FLOWCONTROL-RESUME", "SET-LINESTATE-MASK", "SET-MODEMSTATE-MASK",
                                        "PURGE-DATA"};
    // Codes above PURGE-DATA, such as a server code left unmatched in ComPortFromServer, are shown
    // by their number.
    if (command <= ComPort::PurgeData)
        return names[command];
    return "command " + std::to_string(command);
}

std::string HexBytes(const std::vector<std::uint8_t>& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (const std::uint8_t byte : bytes) {
        // A space goes before every byte but the first, so {0x00, 0x25, 0x80} reads "00 25 80".
        text += text.empty() ? "" : " ";
        text += digits[byte >> 4];
        text += digits[byte & 0x0F];
    }
    return text;
}

// The COM-PORT-OPTION commands whose value is one byte.
bool TakesOneByte(std::uint8_t command)
{
    // Codes 2 to 12 except the two flow-control commands; SET-BAUDRATE carries four bytes and
    // SIGNATURE free text, so both fall outside.
    return command >= ComPort::SetDataSize && command <= ComPort::PurgeData
        && command != ComPort::FlowControlSuspend && command != ComPort::FlowControlResume;
}

// A COM-PORT-OPTION command's value in words.
std::string ComPortValueText(std::uint8_t command, const std::vector<std::uint8_t>& value)
{
    if (command == ComPort::SetBaudRate && value.size() == 4) {
        // The baud rate is big-endian: 00 00 25 80 gives 0x2580, which is 9600.
        const std::uint32_t baud = (std::uint32_t{value[0]} << 24) | (std::uint32_t{value[1]} << 16)
            | (std::uint32_t{value[2]} << 8) | value[3];
        return std::to_string(baud);
    }
    if (value.size() == 1 && TakesOneByte(command)) {
        // Index 0 in each table reads "asked"; a value past a table's end is printed as its
        // number.
        static const char* const parities[] = {"asked", "none", "odd", "even", "mark", "space"};
        static const char* const stops[] = {"asked", "1", "2", "1.5"};
        static const char* const purges[] = {"asked", "receive", "transmit", "both"};
        const std::uint8_t v = value[0];
        if (command == ComPort::SetParity && v < 6)
            return parities[v];
        if (command == ComPort::SetStopSize && v < 4)
            return stops[v];
        if (command == ComPort::PurgeData && v < 4)
            return purges[v];
        return std::to_string(v);
    }
    if (command == ComPort::Signature) {
        std::string text;
        for (const std::uint8_t byte : value)
            text += byte >= 0x20 && byte < 0x7F ? static_cast<char>(byte) : '.';
        return "\"" + text + "\"";
    }
    return HexBytes(value);
}

bool Takes(std::uint8_t verb, std::uint8_t option)
{
    // DO and DONT ask about this side, WILL and WONT about the server; only this side takes
    // COM-PORT-OPTION, and both sides take BINARY and SUPPRESS-GO-AHEAD.
    const bool ours = verb == Do || verb == Dont;   // about this side
    if (ours)
        return option == Binary || option == SuppressGoAhead || option == ComPortOption;
    return option == Binary || option == SuppressGoAhead;
}

} // namespace

TTelnetCodec::TTelnetCodec()
{
    std::fill(std::begin(us_), std::end(us_), TSide::No);
    std::fill(std::begin(him_), std::end(him_), TSide::No);
    std::fill(std::begin(usRefusals_), std::end(usRefusals_), 0);
    std::fill(std::begin(himRefusals_), std::end(himRefusals_), 0);
    // The reserve covers every byte a subnegotiation may keep, so payload_ does not grow after
    // construction.
    payload_.reserve(MaxKeptPayload);
}

void TTelnetCodec::Start()
{
    // The side is set to WantYes before the request goes out, so the server's WILL or DO is read
    // in Negotiate as the answer and not as a new request, which would be acknowledged with a
    // second WILL or DO.
    us_[Binary] = TSide::WantYes;
    SendVerb(Will, Binary);
    him_[Binary] = TSide::WantYes;
    SendVerb(Do, Binary);
    us_[ComPortOption] = TSide::WantYes;
    SendVerb(Will, ComPortOption);
}

void TTelnetCodec::Receive(const std::uint8_t* bytes, std::size_t n, std::vector<std::uint8_t>& data)
{
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t byte = bytes[i];
        switch (state_) {
        case TState::Data:
            if (byte == Iac)
                state_ = TState::Iac;
            else
                data.push_back(byte);
            break;
        case TState::Iac:
            // Data is restored before Command runs, so Command can move on to Verb or SubOption;
            // IAC IAC yields one 0xFF data byte.
            state_ = TState::Data;
            if (byte == Iac)
                data.push_back(byte);
            else
                Command(byte);
            break;
        case TState::Verb:
            state_ = TState::Data;
            Negotiate(verb_, byte);
            break;
        case TState::SubOption:
            // The byte after SB is the option; the payload and its length start over for each
            // subnegotiation.
            subOption_ = byte;
            payload_.clear();
            subLength_ = 0;
            state_ = TState::Sub;
            break;
        case TState::Sub:
        case TState::SubIac:
            if (state_ == TState::Sub && byte == Iac) {
                state_ = TState::SubIac;
                break;
            }
            if (state_ == TState::SubIac && byte != Iac) {
                // IAC SE ends it; IAC and anything else is no telnet: the
                // subnegotiation ends there, and a command byte is taken as one.
                state_ = TState::Data;
                if (byte == Se) {
                    EndSubnegotiation();
                } else {
                    ProtocolError("IAC " + std::to_string(byte) + " inside a subnegotiation");
                    // A command byte from 241 to 254 is run as a command, so IAC WILL starts a
                    // verb; a byte below 240 is dropped.
                    if (byte > Se)
                        Command(byte);
                }
                break;
            }
            // Reached for a plain byte in Sub or for IAC IAC in SubIac, which keeps one 0xFF and
            // goes back to Sub.
            state_ = TState::Sub;
            // subLength_ counts every payload byte even once payload_ stops at MaxKeptPayload,
            // which lets ComPortFromServer reject a cut-off payload.
            if (payload_.size() < MaxKeptPayload)
                payload_.push_back(byte);
            // The 4097th payload byte without IAC SE ends it; the state goes back to Data, so what
            // follows is read as data.
            if (++subLength_ > MaxSubnegotiation) {
                state_ = TState::Data;
                ++abandoned_;
                Event(false, "SB " + OptionName(subOption_) + " given up: no end after "
                                 + std::to_string(MaxSubnegotiation) + " bytes");
            }
            break;
        }
    }
}

void TTelnetCodec::Command(std::uint8_t command)
{
    if (command == Will || command == Wont || command == Do || command == Dont) {
        verb_ = command;
        state_ = TState::Verb;
    } else if (command == Sb) {
        state_ = TState::SubOption;
    } else if (command == Se) {
        Event(false, "SE outside a subnegotiation (ignored)");
    } else if (command > Se) {
        Event(false, CommandName(command) + " (ignored)");
    } else {
        ProtocolError("IAC " + std::to_string(command) + ": not a telnet command");
    }
}

void TTelnetCodec::Negotiate(std::uint8_t verb, std::uint8_t option)
{
    Event(false, VerbName(verb) + " " + OptionName(option));
    const bool positive = verb == Will || verb == Do;
    const bool aboutUs = verb == Do || verb == Dont;
    // The side and counter are picked by whose option it is; replies use WILL or WONT about this
    // side and DO or DONT about the server.
    TSide& side = aboutUs ? us_[option] : him_[option];
    int& refusals = aboutUs ? usRefusals_[option] : himRefusals_[option];
    const std::uint8_t agree = aboutUs ? Will : Do;
    const std::uint8_t refuse = aboutUs ? Wont : Dont;
    switch (side) {
    case TSide::No:
        if (!positive)
            break;   // already off: a refusal is never answered
        if (Takes(verb, option)) {
            side = TSide::Yes;
            SendVerb(agree, option);
        } else {
            // For example, DO ECHO from the server is answered WONT ECHO the first four times; a
            // fifth request gets no reply.
            Refuse(refuse, option, refusals);
        }
        break;
    // A positive verb for an option already on gets no reply, which keeps two peers from echoing
    // agreements forever; a negative one is acknowledged once.
    case TSide::Yes:
        if (!positive) {
            side = TSide::No;
            SendVerb(refuse, option);
        }
        break;
    case TSide::WantYes:
        // An answer to this side's own request is taken as it is, with no reply.
        side = positive ? TSide::Yes : TSide::No;
        break;
    }
    // The flags record a negative verb that leaves the option off, whatever the state before; once
    // set they are never cleared.
    if (side != TSide::Yes && !positive) {
        if (option == Binary)
            binaryRefused_ = true;
        if (option == ComPortOption && aboutUs)
            comPortRefused_ = true;
    }
}

void TTelnetCodec::Refuse(std::uint8_t verb, std::uint8_t option, int& refusals)
{
    if (refusals >= MaxRefusals)
        return;
    ++refusals;
    SendVerb(verb, option);
}

void TTelnetCodec::EndSubnegotiation()
{
    // Subnegotiations for other options, or arriving before COM-PORT-OPTION is on, are logged with
    // their length and dropped.
    if (subOption_ != ComPortOption || us_[ComPortOption] != TSide::Yes) {
        Event(false, "SB " + OptionName(subOption_) + " (" + std::to_string(subLength_) + " bytes, ignored)");
        return;
    }
    ComPortFromServer();
}

void TTelnetCodec::ComPortFromServer()
{
    // The payload is whole only when subLength_ is at most MaxKeptPayload, so longer ones are
    // rejected and not parsed short.
    if (payload_.empty() || subLength_ > MaxKeptPayload) {
        ProtocolError("a COM-PORT-OPTION subnegotiation of " + std::to_string(subLength_) + " bytes");
        return;
    }
    const std::uint8_t code = payload_.front();
    const std::vector<std::uint8_t> value(payload_.begin() + 1, payload_.end());
    // Only server codes 100 to 112 are used; 101, for instance, becomes SET-BAUDRATE.
    if (code < ComPort::ServerOffset || code > ComPort::ServerOffset + ComPort::PurgeData) {
        Event(false, "COM-PORT-OPTION " + ComPortName(code) + " " + HexBytes(value) + " (ignored)");
        return;
    }
    const std::uint8_t command = static_cast<std::uint8_t>(code - ComPort::ServerOffset);
    if ((command == ComPort::SetBaudRate && value.size() != 4) || (TakesOneByte(command) && value.size() != 1)) {
        ProtocolError(ComPortName(command) + " with " + std::to_string(value.size()) + " bytes");
        return;
    }
    Event(false, ComPortName(command) + " " + ComPortValueText(command, value));
    // Each command keeps only its latest answer, which replaces the previous one;
    // ForgetComPortAnswers clears them all.
    answers_[command] = value;
}

void TTelnetCodec::SendComPort(std::uint8_t command, const std::vector<std::uint8_t>& value)
{
    const std::uint8_t head[] = {Iac, Sb, ComPortOption, command};
    toSend_.insert(toSend_.end(), std::begin(head), std::end(head));
    // The head bytes stay as they are, but the value is escaped, so any 0xFF byte in it, as in a
    // baud rate, is doubled.
    const std::vector<std::uint8_t> escaped = Escape(value.data(), value.size());
    toSend_.insert(toSend_.end(), escaped.begin(), escaped.end());
    toSend_.push_back(Iac);
    toSend_.push_back(Se);
    Event(true, ComPortName(command) + " " + ComPortValueText(command, value));
}

void TTelnetCodec::SendVerb(std::uint8_t verb, std::uint8_t option)
{
    const std::uint8_t bytes[] = {Iac, verb, option};
    toSend_.insert(toSend_.end(), std::begin(bytes), std::end(bytes));
    Event(true, VerbName(verb) + " " + OptionName(option));
}

void TTelnetCodec::Event(bool sent, std::string text)
{
    events_.push_back({sent, std::move(text)});
}

void TTelnetCodec::ProtocolError(std::string text)
{
    ++protocolErrors_;
    Event(false, std::move(text) + " (not telnet: dropped)");
}

std::vector<std::uint8_t> TTelnetCodec::TakeToSend()
{
    std::vector<std::uint8_t> bytes;
    // The swap hands the whole queue to the caller and leaves it empty, so each byte is sent once.
    bytes.swap(toSend_);
    return bytes;
}

std::vector<TTelnetEvent> TTelnetCodec::TakeEvents()
{
    std::vector<TTelnetEvent> events;
    events.swap(events_);
    return events;
}

std::vector<std::uint8_t> TTelnetCodec::Escape(const std::uint8_t* bytes, std::size_t n)
{
    std::vector<std::uint8_t> escaped;
    escaped.reserve(n + n / 16 + 1);
    for (std::size_t i = 0; i < n; ++i) {
        escaped.push_back(bytes[i]);
        if (bytes[i] == Iac)
            escaped.push_back(Iac);
    }
    return escaped;
}

bool TTelnetCodec::BinaryBothWays() const
{
    return us_[Binary] == TSide::Yes && him_[Binary] == TSide::Yes;
}

bool TTelnetCodec::ComPortAgreed() const { return us_[ComPortOption] == TSide::Yes; }
bool TTelnetCodec::BinaryRefused() const { return binaryRefused_; }
bool TTelnetCodec::ComPortRefused() const { return comPortRefused_; }

std::optional<std::vector<std::uint8_t>> TTelnetCodec::ComPortAnswer(std::uint8_t command) const
{
    // Commands above PURGE-DATA have no slot; the others give an empty optional until the server's
    // answer has come.
    if (command > ComPort::PurgeData)
        return std::nullopt;
    return answers_[command];
}

void TTelnetCodec::ForgetComPortAnswers()
{
    for (auto& answer : answers_)
        answer.reset();
}
