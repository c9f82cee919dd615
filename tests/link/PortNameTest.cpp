// Port names: which name a serial device server's port, and what of a remote
// name is refused, as one table.

#include "link/ports/PortName.h"

#include <gtest/gtest.h>

namespace {

// The scheme picks the expected kind and a null host means refused; port and peer are checked only
// for accepted names.
struct TNameCase {
    const char* text;
    const char* scheme;   // null: a local port
    const char* host;   // null: refused
    std::uint16_t port;
    // Expected PeerText: host and port, with an IPv6 host put back in brackets.
    const char* peer;
};
void PrintTo(const TNameCase& c, std::ostream* os) { *os << c.text; }

class PortNames : public ::testing::TestWithParam<TNameCase> {};

TEST_P(PortNames, AreTakenOrRefused)
{
    const QString text = QString::fromUtf8(GetParam().text);
    // Kinds are compared by address, so each kind must be a single shared object.
    const TPortKind& kind = PortKindOf(text);
    const auto name = ParsePortName(text);
    if (GetParam().scheme == nullptr) {
        // A local name always parses and is not remote.
        EXPECT_EQ(&kind, &LocalPortKind());
        ASSERT_TRUE(name);
        EXPECT_FALSE(name->IsRemote());
        return;
    }
    EXPECT_EQ(&kind, PortKindOfScheme(GetParam().scheme));
    if (GetParam().host == nullptr) {
        // A refused remote name still gets its scheme's kind, and fails as a bad port name.
        ASSERT_FALSE(name);
        EXPECT_EQ(name.Reason().Kind, TReasonKind::BadPortName);
        return;
    }
    // On failure, prints the reason's Setting text.
    ASSERT_TRUE(name) << qPrintable(name.Reason().Setting);
    EXPECT_EQ(name->Kind, &kind);
    EXPECT_EQ(name->Host, QString::fromLatin1(GetParam().host));
    EXPECT_EQ(name->Port, GetParam().port);
    EXPECT_EQ(PeerText(*name), QString::fromLatin1(GetParam().peer));
}

// Scheme texts passed to PortKindOfScheme; Local is null, marking a local name.
constexpr const char* Rfc = "rfc2217";
constexpr const char* Raw = "socket";
constexpr const char* Local = nullptr;

// The table expects the scheme to be matched regardless of case, and unknown or prefixed schemes
// to be taken as local names. Refused names include a missing host or port, a port of 0 or above
// 65535, a sign or leading zeros, a path, query or user part, spaces, and bad labels. Also refused
// are dotted numbers above 255 or with fewer than four parts, IPv6 without brackets, unclosed
// brackets, a dotted address in brackets, and a missing colon after the bracket.
INSTANTIATE_TEST_SUITE_P(Table, PortNames, ::testing::Values(
    TNameCase{"rfc2217://192.168.1.20:4001", Rfc, "192.168.1.20", 4001, "192.168.1.20:4001"},
    TNameCase{"socket://ts1.example.net:2000", Raw, "ts1.example.net", 2000, "ts1.example.net:2000"},
    TNameCase{"RFC2217://localhost:1", Rfc, "localhost", 1, "localhost:1"},
    TNameCase{"rfc2217://[::1]:65535", Rfc, "::1", 65535, "[::1]:65535"},
    TNameCase{"socket://[fe80::1%eth0]:7000", Raw, "fe80::1%eth0", 7000, "[fe80::1%eth0]:7000"},
    // Local ports, whatever they look like.
    TNameCase{"com1", Local, nullptr, 0, ""},
    TNameCase{"/dev/ttyUSB0", Local, nullptr, 0, ""},
    TNameCase{"telnet://host:23", Local, nullptr, 0, ""},
    TNameCase{"xrfc2217://host:23", Local, nullptr, 0, ""},
    // Remote names refused.
    TNameCase{"rfc2217://", Rfc, nullptr, 0, ""},
    TNameCase{"rfc2217://host", Rfc, nullptr, 0, ""},
    TNameCase{"rfc2217://host:", Rfc, nullptr, 0, ""},
    TNameCase{"rfc2217://:4001", Rfc, nullptr, 0, ""},
    TNameCase{"rfc2217://host:0", Rfc, nullptr, 0, ""},
    TNameCase{"rfc2217://host:65536", Rfc, nullptr, 0, ""},
    TNameCase{"rfc2217://host:+80", Rfc, nullptr, 0, ""},
    TNameCase{"rfc2217://host:000080", Rfc, nullptr, 0, ""},
    TNameCase{"rfc2217://host:80/path", Rfc, nullptr, 0, ""},
    TNameCase{"rfc2217://host:80?logging=debug", Rfc, nullptr, 0, ""},
    TNameCase{"rfc2217://user@host:80", Rfc, nullptr, 0, ""},
    TNameCase{"rfc2217://ho st:80", Rfc, nullptr, 0, ""},
    TNameCase{"rfc2217://-host:80", Rfc, nullptr, 0, ""},
    TNameCase{"rfc2217://host..example:80", Rfc, nullptr, 0, ""},
    TNameCase{"rfc2217://256.1.1.1:80", Rfc, nullptr, 0, ""},
    // A number above 255 in each place of the address.
    TNameCase{"rfc2217://1.256.1.1:80", Rfc, nullptr, 0, ""},
    TNameCase{"rfc2217://1.1.256.1:80", Rfc, nullptr, 0, ""},
    TNameCase{"rfc2217://192.168.1.300:4000", Rfc, nullptr, 0, ""},
    TNameCase{"socket://10.0.0.999:4000", Raw, nullptr, 0, ""},
    TNameCase{"rfc2217://1.2.3:80", Rfc, nullptr, 0, ""},
    TNameCase{"rfc2217://::1:80", Rfc, nullptr, 0, ""},
    TNameCase{"rfc2217://[::1:80", Rfc, nullptr, 0, ""},
    TNameCase{"rfc2217://[1.2.3.4]:80", Rfc, nullptr, 0, ""},
    TNameCase{"socket://[::1]80", Raw, nullptr, 0, ""},
    TNameCase{"socket://h\xC3\xA9st:80", Raw, nullptr, 0, ""}));

TEST(PortNames, ARefusedNameSaysWhy)
{
    // The refusal quotes the offending port text.
    EXPECT_EQ(ParsePortName(QStringLiteral("rfc2217://host:99999")).Reason().Setting,
              QStringLiteral("the port after the host must be a number from 1 to 65535, not '99999'"));
    // The last colon is read as the port separator, and the reason shows the address part in
    // brackets.
    EXPECT_EQ(ParsePortName(QStringLiteral("socket://fe80::1:80")).Reason().Setting,
              QStringLiteral("an IPv6 address goes in brackets: [fe80::1]"));
}

} // namespace
