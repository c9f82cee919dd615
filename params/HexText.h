#pragma once

// Byte patterns (the custom heartbeat and its acknowledgement) as the text the
// window's memos show: two upper-case hex digits and a blank per byte. Reading
// is lenient: pairs of digits of either case, with or without separators.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// "01 AB FF " for the bytes 01 AB FF; empty for no bytes; 3 characters a byte.
QString BytesToHexText(const std::uint8_t* bytes, std::size_t count);
QString BytesToHexText(const QByteArray& bytes);

// The bytes the text stands for, reading characters by their 8-bit codes:
// - a pair of two "digits" makes one byte, high digit first;
// - a character below "A" that is not a decimal digit is a separator where a
//   byte would begin (skipped), and drops the pair where it stands second;
// - any character from "A" up counts as a digit: high place (code - 55) mod 16,
//   low place code - 55 (or code - 87 from "a" up), the byte taken mod 256, so
//   "G1" is 01 and "1G" is 20;
// - a lone last character is ignored.
// Never yields more than half as many bytes as the text has characters.
QByteArray HexTextToBytes(const char* text, std::size_t length);
QByteArray HexTextToBytes(const QByteArray& text);
// Goes through Latin-1; a character above 0xFF reads as "?", a separator.
QByteArray HexTextToBytes(const QString& text);
