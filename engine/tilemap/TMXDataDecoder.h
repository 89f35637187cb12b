// The payload codecs of TMX layer data: CSV, base64 and zlib/gzip streams. Each decodes strictly
// and says why it refused, so that the map reader can report the layer precisely.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class TMXDataDecoder {
public:
    /// Comma-separated unsigned 32-bit values; whitespace is skipped and one trailing comma is
    /// accepted. Exactly `count` values, or false with `why` set.
    static bool decodeCsv(const char* text, size_t count, std::vector<uint32_t>& out, std::string& why);
    /// Standard base64 (RFC 4648 alphabet); whitespace is skipped, padding may be left out.
    static bool decodeBase64(const char* text, std::vector<uint8_t>& out, std::string& why);
    /// Inflates a zlib stream (or, with `gzip`, one or more gzip members) that must produce exactly
    /// `expectedSize` bytes.
    static bool inflate(const std::vector<uint8_t>& input, bool gzip, size_t expectedSize, std::vector<uint8_t>& out,
                        std::string& why);
};

}  // namespace engine
