/*
 * Turns the text or compressed bytes of a tile layer into plain numbers or bytes, refusing input
 * that does not fit exactly. The functions share no state; each clears or overwrites the caller's
 * output and describes a refusal in why. decodeBase64() yields the byte vector that inflate()
 * takes as input, so a compressed layer passes through the two in that order, while decodeCsv()
 * stands alone. Output is meaningful when the result is true, as a refusal may leave part of it
 * behind.
 */
#include "engine/tilemap/TMXDataDecoder.h"

#include <zlib.h>

#include <limits>

namespace engine {

namespace {

// The terminating '\0' is not a space, so the skipping loops stop at the end of the text.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Maps a base64 character to its 6-bit value; -1 for anything outside the alphabet.
int base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

// Walks the text once, with expectValue telling whether a number or a comma may come next. With
// count 2, "1,2" and "1,2," both pass, while "1 2", "1,,2" and ",1" are refused. A null text
// counts as empty, which is valid when count is 0.
bool TMXDataDecoder::decodeCsv(const char* text, size_t count, std::vector<uint32_t>& out, std::string& why) {
    out.clear();
    out.reserve(count);
    const char* p = text ? text : "";
    bool expectValue = true;  // at the start and after each comma
    while (true) {
        while (isSpace(*p)) ++p;
        if (*p == '\0') break;
        if (*p >= '0' && *p <= '9') {
            if (!expectValue) {
                why = "csv values not separated by a comma";
                return false;
            }
            uint64_t value = 0;
            while (*p >= '0' && *p <= '9') {
                value = value * 10 + static_cast<uint64_t>(*p - '0');
                // Checked after each digit, so value is at most 4294967295 before the next
                // multiplication and the 64-bit sum cannot wrap, however long the digit run is.
                if (value > std::numeric_limits<uint32_t>::max()) {
                    why = "csv value larger than 32 bits";
                    return false;
                }
                ++p;
            }
            // Tested before the push, so out does not grow past the space reserved for it.
            if (out.size() == count) {
                why = "more than " + std::to_string(count) + " csv values";
                return false;
            }
            out.push_back(static_cast<uint32_t>(value));
            expectValue = false;
        } else if (*p == ',') {
            if (expectValue) {
                why = "empty csv value";
                return false;
            }
            expectValue = true;
            ++p;
        } else {
            why = std::string("unexpected character '") + *p + "' in csv data";
            return false;
        }
    }
    if (out.size() != count) {
        why = std::to_string(out.size()) + " csv values, expected " + std::to_string(count);
        return false;
    }
    return true;
}

// Collects 6 bits per character and emits a byte whenever 8 are available. For "TWFu", 'T' (19)
// and 'W' (22) make 1238 in 12 bits; shifting right by 4 gives 77, the letter 'M', and the low 4
// bits (6) stay for the next character.
bool TMXDataDecoder::decodeBase64(const char* text, std::vector<uint8_t>& out, std::string& why) {
    out.clear();
    uint32_t accumulator = 0;
    int bits = 0;
    size_t symbols = 0;
    size_t padding = 0;
    for (const char* p = text ? text : ""; *p; ++p) {
        if (isSpace(*p)) continue;
        if (*p == '=') {
            ++padding;
            continue;
        }
        int value = base64Value(*p);
        if (value < 0) {
            why = std::string("invalid base64 character '") + *p + "'";
            return false;
        }
        if (padding) {
            why = "base64 data continues after '=' padding";
            return false;
        }
        accumulator = (accumulator << 6) | static_cast<uint32_t>(value);
        bits += 6;
        ++symbols;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<uint8_t>(accumulator >> bits));
            // Drops the bits already emitted, so the accumulator stays small and the next shift
            // brings in no stale ones.
            accumulator &= (1u << bits) - 1;
        }
    }
    // One symbol alone cannot encode a byte; padding, when written, must complete the last quad.
    if (symbols % 4 == 1 || padding > 2 || (padding && (symbols + padding) % 4 != 0)) {
        why = "truncated base64 data";
        return false;
    }
    return true;
}

bool TMXDataDecoder::inflate(const std::vector<uint8_t>& input, bool gzip, size_t expectedSize, std::vector<uint8_t>& out,
                             std::string& why) {
    // zlib counts in uInt. The output test uses >= because one more byte than expectedSize is
    // allocated below.
    if (input.size() > std::numeric_limits<uInt>::max() || expectedSize >= std::numeric_limits<uInt>::max()) {
        why = "stream too large";
        return false;
    }
    z_stream stream{};
    // 15 selects the largest window, so streams made with a smaller one are accepted too; adding
    // 16 makes zlib expect a gzip header instead of a zlib one.
    if (inflateInit2(&stream, gzip ? 15 + 16 : 15) != Z_OK) {
        why = "zlib could not start";
        return false;
    }
    // One spare byte tells "exactly the expected size" from "longer than expected" without
    // inflating a hostile stream any further.
    out.assign(expectedSize + 1, 0);
    stream.next_in = const_cast<Bytef*>(input.data());
    stream.avail_in = static_cast<uInt>(input.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    bool ok = false;
    while (true) {
        // The leading :: is needed, since the plain name would find this member function instead
        // of zlib's.
        int result = ::inflate(&stream, Z_NO_FLUSH);
        // Measured from the output pointer because inflateReset() sets zlib's own total_out back
        // to zero between gzip members.
        size_t produced = static_cast<size_t>(stream.next_out - out.data());
        if (produced > expectedSize) {
            why = "decompresses to more than " + std::to_string(expectedSize) + " bytes";
            break;
        }
        if (result == Z_STREAM_END) {
            if (stream.avail_in == 0) {
                ok = true;
                break;
            }
            if (!gzip) {
                why = "bytes after the end of the stream";
                break;
            }
            // gzip allows members to follow one another; the next one continues the data.
            if (inflateReset(&stream) != Z_OK) {
                why = "zlib could not restart";
                break;
            }
            // inflateReset() keeps the input and output positions, so the next member is read and
            // written right where the last one stopped.
            continue;
        }
        if (result == Z_OK) continue;
        // Output space always remains here, because a filled spare byte has already ended the
        // loop. No progress therefore means that the input ran out.
        if (result == Z_BUF_ERROR) {
            why = "truncated stream";
        } else if (result == Z_NEED_DICT) {
            why = "stream needs a preset dictionary";
        } else if (result == Z_MEM_ERROR) {
            why = "out of memory";
        } else {
            why = std::string("corrupt stream (") + (stream.msg ? stream.msg : "unknown error") + ")";
        }
        break;
    }
    size_t produced = static_cast<size_t>(stream.next_out - out.data());
    inflateEnd(&stream);
    if (!ok) {
        out.clear();
        return false;
    }
    out.resize(produced);
    // Too much output was caught in the loop, so a difference here means that the stream ended
    // early.
    if (produced != expectedSize) {
        why = "decompresses to " + std::to_string(produced) + " bytes, expected " + std::to_string(expectedSize);
        out.clear();
        return false;
    }
    return true;
}

}  // namespace engine
