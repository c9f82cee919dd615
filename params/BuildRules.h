#pragma once

// The rules every parameter record follows that the window builds, whatever
// its fields show. The window applies them when it builds a record from its
// fields; the command line applies them to every record it writes or sends,
// so it never sends one the window would not.
//
// - "QWIX" speaks UDP only and takes packages of at most 992 bytes: with that
//   protocol the three centres are stored as UDP and max_packet_len is capped
//   at 992.
// - A pattern whose enable flag is not 1 is stored all zero (its count and
//   its bytes); an enabled one holds at most 24 bytes and zero bytes after
//   them.
// - A text has zero bytes after its end.

#include "params/ParamRecord.h"

inline constexpr char kQwixProtocol[] = "QWIX";
inline constexpr char kQwixConnectionType[] = "UDP";
constexpr std::uint32_t kQwixMaxPacketLen = 992;

void ApplyBuildRules(TParamRecord& record);
