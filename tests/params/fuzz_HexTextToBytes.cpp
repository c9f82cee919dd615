// libFuzzer target: hex pattern text read from any bytes at all.
#include "params/HexText.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = HexTextToBytes(reinterpret_cast<const char*>(data), size);
    if (static_cast<std::size_t>(bytes.size()) > size / 2)
        std::abort();
    // A window's text of the same characters reads the same.
    if (HexTextToBytes(QString::fromLatin1(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)))
        != bytes)
        std::abort();
    // Whatever was read writes as text that reads back as the same bytes.
    if (HexTextToBytes(BytesToHexText(bytes)) != bytes)
        std::abort();
    return 0;
}
