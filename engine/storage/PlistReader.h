// Reads Apple XML property lists (dict, array, string, integer, real, true, false, date, data) into
// Values. The whole document is checked before anything is handed out, so a caller never sees half
// of a malformed file.
#pragma once

#include <cstddef>
#include <string>

#include "engine/base/Value.h"

namespace engine {

class PlistReader {
public:
    /// Containers nested deeper than this are rejected (protects the stack on hostile input).
    static constexpr int MAX_DEPTH = 256;

    struct Result {
        bool ok = false;
        Value root;           // the plist's one top-level value; NONE unless ok
        std::string error;    // why parsing failed, with the byte offset where XML was at fault
        std::string warning;  // first value that was adjusted (an out-of-range integer), if any
    };

    /// Parses a whole document held in memory. Never throws; a DTD is never fetched or expanded.
    static Result parse(const char* data, size_t size);
};

}  // namespace engine
