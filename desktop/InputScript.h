// Timed input for the desktop program: one event per line, "FRAME EVENT ARGS". Taps become a down
// in their frame and an up in the next. Malformed lines are reported with their line number and
// skipped; the rest of the script still runs.
#pragma once

#include <string>
#include <vector>

#include "engine/base/Geometry.h"

struct InputEvent {
    enum class Kind { DOWN, MOVE, UP, KEY_DOWN, KEY_UP };

    unsigned long long frame = 0;  // delivered at the start of this frame (1 is the first)
    Kind kind = Kind::DOWN;
    int id = 0;            // touch id (touch kinds)
    engine::Vec2 point;    // design points, origin bottom left (touch kinds)
    std::string key;       // SDL key name as written (key kinds)
    int line = 0;          // where it came from
};

class InputScript {
public:
    /// The touch id of "tap" lines.
    static constexpr int kTapTouchId = 90001;

    /// Parses the text; `sourceName` names it in log lines ("input.txt:7: ...").
    static InputScript parse(const std::string& text, const std::string& sourceName);
    /// Reads and parses a file; false (logged) when it cannot be read.
    static bool load(const std::string& path, InputScript& out);

    /// Every event in frame order (stable for events of one frame: file order).
    const std::vector<InputEvent>& getEvents() const { return events; }
    /// Events of one frame, in order.
    std::vector<InputEvent> eventsForFrame(unsigned long long frame) const;
    /// Number of lines that were skipped.
    int getSkippedLines() const { return skipped; }

private:
    std::vector<InputEvent> events;
    int skipped = 0;
};
