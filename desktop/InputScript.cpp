/*
 * Turns script text into a list of events sorted by frame and hands them out frame by frame. parse
 * splits each line into words, checks them with the small converters, and either stores events or
 * logs the line and counts it as skipped. load feeds it the contents of a file, and eventsForFrame
 * relies on the sort for its binary search.
 */
#include "InputScript.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "engine/base/Log.h"
#include "engine/storage/FileUtils.h"

namespace {
// Asking for a leading digit shuts out the signs and spaces strtoull would accept, so "-1" cannot
// wrap round to a huge number. The end check rejects "12x" and errno catches overflow. frame may
// be overwritten even when the answer is false.
bool toFrame(const std::string& text, unsigned long long& frame) {
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return false;
    char* end = nullptr;
    errno = 0;
    frame = std::strtoull(text.c_str(), &end, 10);
    return errno == 0 && *end == '\0' && frame >= 1;
}

bool toId(const std::string& text, int& id) {
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return false;
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(text.c_str(), &end, 10);
    // The range is checked before the cast, so the value fits an int; 1000000 itself still passes.
    if (errno != 0 || *end != '\0' || value > 1000000) return false;
    id = static_cast<int>(value);
    return true;
}

bool toCoordinate(const std::string& text, float& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtof(text.c_str(), &end);
    // Signs and fractions are fine here, so "-3.5" passes. "nan" and "inf" are valid to strtof and
    // are stopped by isfinite.
    return errno == 0 && *end == '\0' && std::isfinite(value);
}
}  // namespace

InputScript InputScript::parse(const std::string& text, const std::string& sourceName) {
    InputScript script;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Counted before blank and comment lines are dropped, so it matches the line number an
        // editor shows.
        ++number;
        // Without a '#', find gives npos and substr keeps the whole line; "5 tap 10 20 # fire"
        // leaves "5 tap 10 20".
        std::string content = line.substr(0, line.find('#'));
        std::istringstream in(content);
        std::vector<std::string> words;
        for (std::string word; in >> word;) words.push_back(word);
        if (words.empty()) continue;

        auto skip = [&](const std::string& why) {
            ENGINE_LOG_ERROR("%s:%d: %s; line skipped", sourceName.c_str(), number, why.c_str());
            ++script.skipped;
        };
        InputEvent event;
        event.line = number;
        if (!toFrame(words[0], event.frame)) {
            skip("'" + words[0] + "' is not a frame number (1 or more)");
            continue;
        }
        const std::string verb = words.size() > 1 ? words[1] : "";
        if (verb == "down" || verb == "move" || verb == "up") {
            if (words.size() != 5 || !toId(words[2], event.id) || !toCoordinate(words[3], event.point.x) ||
                !toCoordinate(words[4], event.point.y)) {
                skip("'" + verb + "' needs ID X Y");
                continue;
            }
            event.kind = verb == "down" ? InputEvent::Kind::DOWN : verb == "move" ? InputEvent::Kind::MOVE : InputEvent::Kind::UP;
            script.events.push_back(event);
        } else if (verb == "tap") {
            if (words.size() != 4 || !toCoordinate(words[2], event.point.x) || !toCoordinate(words[3], event.point.y)) {
                skip("'tap' needs X Y");
                continue;
            }
            event.kind = InputEvent::Kind::DOWN;
            event.id = kTapTouchId;
            script.events.push_back(event);
            event.kind = InputEvent::Kind::UP;
            // One tap line gives two events: "10 tap 50 60" is a down in frame 10 and an up at the
            // same point in frame 11.
            event.frame += 1;
            script.events.push_back(event);
        } else if (verb == "key") {
            if (words.size() != 4 || (words[2] != "down" && words[2] != "up")) {
                skip("'key' needs down NAME or up NAME");
                continue;
            }
            // Checked while parsing, so a misspelt name is reported with its line number. The
            // event keeps the name, not the keycode.
            if (SDL_GetKeyFromName(words[3].c_str()) == SDLK_UNKNOWN) {
                skip("'" + words[3] + "' is not a key name");
                continue;
            }
            event.kind = words[2] == "down" ? InputEvent::Kind::KEY_DOWN : InputEvent::Kind::KEY_UP;
            event.key = words[3];
            script.events.push_back(event);
        } else {
            skip(verb.empty() ? std::string("no event after the frame") : "unknown event '" + verb + "'");
        }
    }
    // Lines may come in any order, and a tap's up can land beyond the lines after it: "10 tap 1 1"
    // then "10 down 0 5 5" stores frames 10, 11, 10, sorted here to 10, 10, 11. A stable sort is
    // needed so that a down stays ahead of a move written after it for the same frame.
    std::stable_sort(script.events.begin(), script.events.end(),
                     [](const InputEvent& a, const InputEvent& b) { return a.frame < b.frame; });
    return script;
}

bool InputScript::load(const std::string& path, InputScript& out) {
    std::vector<uint8_t> data;
    if (!engine::FileUtils::getInstance()->getContents(path, data)) {
        ENGINE_LOG_ERROR("Cannot read the input file '%s'", path.c_str());
        return false;
    }
    // Reached only after a successful read, so a failed load leaves out as it was. Skipped lines
    // do not make the load fail.
    out = parse(std::string(data.begin(), data.end()), path);
    return true;
}

std::vector<InputEvent> InputScript::eventsForFrame(unsigned long long frame) const {
    std::vector<InputEvent> result;
    auto first = std::lower_bound(events.begin(), events.end(), frame,
                                  [](const InputEvent& e, unsigned long long f) { return e.frame < f; });
    // lower_bound stops at the first event at or after the frame, so a frame without events fails
    // the equality test at once and gives an empty list.
    for (auto it = first; it != events.end() && it->frame == frame; ++it) result.push_back(*it);
    return result;
}
