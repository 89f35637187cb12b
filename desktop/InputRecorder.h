// Writes the input of a session as it happens, in the timed-input format that --input plays back:
// every touch handed to the director (mouse, fingers, the pause and sound keys turned into taps,
// the demo bot, a script being replayed) and the keys that steer, fire or go back (a gamepad as the
// keys it stands for).
// Coordinates are written with enough digits to read back the same float.
#pragma once

#include <cstdio>
#include <string>

#include "engine/base/Geometry.h"
#include "engine/core/Touch.h"

class InputRecorder {
public:
    InputRecorder() = default;
    ~InputRecorder();
    InputRecorder(const InputRecorder&) = delete;
    InputRecorder& operator=(const InputRecorder&) = delete;

    /// Opens (truncates) `path` and writes the header comment; false (logged) when it cannot.
    bool open(const std::string& path);
    bool isOpen() const { return file != nullptr; }
    /// The frame that the next events are delivered in (1 is the first).
    void setFrame(unsigned long long value) { frame = value; }
    /// A touch queued for the current frame. Cancels have no line of their own: they are skipped.
    void touch(engine::Event::TouchCode code, int id, const engine::Vec2& point);
    /// A key by SDL name ("Escape").
    void key(bool down, const std::string& name);
    /// Writes what is buffered; also done on close.
    void flush();
    void close();
    /// Lines written so far (events, not comments).
    unsigned long long getEventCount() const { return events; }

private:
    std::FILE* file = nullptr;
    unsigned long long frame = 1;
    unsigned long long events = 0;
    std::string path;
};
