// A 64-bit fingerprint of the whole game state: FNV-1a over the canonical JSON of the state
// snapshot (members in a fixed order, numbers in shortest round-trip form), so two runs that agree
// on every value the snapshot holds agree on the hash, and any difference almost surely shows.
#pragma once

#include <cstdint>
#include <string>

class StateHash {
public:
    StateHash() = delete;

    /// FNV-1a 64 of `bytes`.
    static uint64_t fnv1a64(const std::string& bytes);
    /// The hash of the snapshot of frame `frame` (StateSnapshot::toJson).
    static uint64_t ofSnapshot(unsigned long long frame);
    /// Sixteen lower-case hex digits.
    static std::string toHex(uint64_t hash);
};
