// One run of the game as the desktop program drives it, apart from the host that draws it: the
// input of each frame (a timed-input script, the keyboard and gamepad controls, the demo bot), the
// recording of that input, and the stage tracker with its progress lines and per-stage hashes.
// The desktop program and the replay and soak tests run the same code.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "DemoBot.h"
#include "InputRecorder.h"
#include "InputScript.h"
#include "KeyboardControls.h"
#include "StageTracker.h"

struct SessionSettings {
    bool hashStages = false;       // each finished stage line carries the state hash
    bool bot = false;              // the demo bot plays
    uint32_t botSeed = 1;
    int botFirstLevel = 1;         // or DemoBot::kLevelBySeed, DemoBot::kLevelUnplayed
    std::string recordPath;        // where the input is recorded; empty: not recorded
    bool progress = true;          // print stage lines and progress while a stage runs
    unsigned long long progressEveryFrames = 1200;  // a progress line this often within a stage
};

class Session {
public:
    using Printer = std::function<void(const std::string& line)>;

    /// `actions` are the program's own keys (Esc, F11). Lines go to stdout unless `printer` is given.
    Session(SessionSettings settings, InputScript script, KeyboardControls::Actions actions, Printer printer = {});
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    /// Opens the recording and starts watching the director's touches; false when the recording
    /// cannot be written.
    bool start();
    /// Queues the input of frame `frame` (1 is the first); call before the host runs it.
    void beginFrame(unsigned long long frame);
    /// Follows the stages after the frame has run.
    void endFrame(unsigned long long frame);

    /// Input events from a window (keys, gamepads, focus); true when the controls took it.
    bool handleEvent(const SDL_Event& event) { return controls.handleEvent(event); }
    /// A key by SDL keycode, as a window or an input script gives it.
    bool keyDown(SDL_Keycode key, bool repeat = false) { return controls.keyDown(key, repeat); }
    void keyUp(SDL_Keycode key) { controls.keyUp(key); }
    KeyboardControls& getControls() { return controls; }
    const StageTracker& getTracker() const { return tracker; }
    const InputRecorder& getRecorder() const { return recorder; }

private:
    void print(const std::string& line) const;

    SessionSettings settings;
    InputScript script;
    KeyboardControls controls;
    Printer printer;
    InputRecorder recorder;
    StageTracker tracker;
    std::unique_ptr<DemoBot> bot;
    unsigned long long currentFrame = 0;
    std::clock_t stageClock = 0;  // processor time when the current stage began
};
