/*
 * Writes touches and keys to a text file, one line per event, each stamped with the frame last
 * given to setFrame. The file handle doubles as the on/off state: with none, touch, key, flush and
 * close do nothing, so callers need no check of their own.
 */
#include "InputRecorder.h"

#include "engine/base/Log.h"

InputRecorder::~InputRecorder() { close(); }

bool InputRecorder::open(const std::string& target) {
    // Finishes a recording still in progress. It must come before path changes, as close names the
    // old file in its error.
    close();
    file = std::fopen(target.c_str(), "w");
    if (!file) {
        ENGINE_LOG_ERROR("Cannot write the recording '%s'; input is not recorded", target.c_str());
        return false;
    }
    path = target;
    events = 0;
    std::fputs("# Fortvale input recording: FRAME EVENT ARGS, design points (see fortvale --help).\n"
               "# Replay it the way it was made, e.g. fortvale --headless --offline --input FILE --hash\n",
               file);
    return true;
}

void InputRecorder::touch(engine::Event::TouchCode code, int id, const engine::Vec2& point) {
    if (!file) return;
    const char* verb = nullptr;
    switch (code) {
        case engine::Event::TouchCode::BEGAN: verb = "down"; break;
        case engine::Event::TouchCode::MOVED: verb = "move"; break;
        case engine::Event::TouchCode::ENDED: verb = "up"; break;
        case engine::Event::TouchCode::CANCELLED: return;
    }
    // %.9g gives every float back exactly when it is read with strtof.
    std::fprintf(file, "%llu %s %d %.9g %.9g\n", frame, verb, id, static_cast<double>(point.x), static_cast<double>(point.y));
    ++events;
}

void InputRecorder::key(bool down, const std::string& name) {
    if (!file) return;
    std::fprintf(file, "%llu key %s %s\n", frame, down ? "down" : "up", name.c_str());
    ++events;
}

void InputRecorder::flush() {
    if (file) std::fflush(file);
}

void InputRecorder::close() {
    if (!file) return;
    // fclose writes out what is still buffered, so a full disk may show up only here. The handle
    // is unusable afterwards even on failure, hence the reset either way.
    if (std::fclose(file) != 0) ENGINE_LOG_ERROR("Writing the recording '%s' failed", path.c_str());
    file = nullptr;
}
