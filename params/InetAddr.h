#pragma once

// IPv4 address text, read the way the sockets library's inet_aton reads it and
// written as dotted decimal. Our own code, so every platform reads the same.

#include <QString>

#include <cstdint>
#include <optional>

// The address in host order (first octet most significant), or nothing.
// Accepts 1 to 4 parts ("a.b.c.d", "a.b.c", "a.b", "a"; the last part fills
// the remaining bytes), each part decimal, octal with a leading 0 or
// hexadecimal with 0x/0X. Reading stops at the end or at a blank (or other
// white space), whatever follows it. Empty text, a part above what its place
// holds, a fifth part, a stray character or a part beyond 32 bits fail.
std::optional<std::uint32_t> ParseInetAddr(const QString& text);

// Dotted decimal form: 0x0A0C8586 is "10.12.133.134".
QString AddressToText(std::uint32_t address);
