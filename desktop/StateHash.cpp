/*
 * Serialises a frame's snapshot to JSON and folds the text, byte by byte, into one number.
 */
#include "StateHash.h"

#include <cstdio>

#include "StateSnapshot.h"

uint64_t StateHash::fnv1a64(const std::string& bytes) {
    uint64_t hash = 14695981039346656037ull;
    // Unsigned, so bytes above 127 do not sign-extend into the hash's upper bits.
    for (unsigned char byte : bytes) {
        hash ^= byte;
        hash *= 1099511628211ull;
    }
    return hash;
}

uint64_t StateHash::ofSnapshot(unsigned long long frame) { return fnv1a64(StateSnapshot::toJson(frame)); }

std::string StateHash::toHex(uint64_t hash) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}
