// Drives a RenderHost from the browser's animation frames, the browser build having no loop of its
// own. Each animation frame runs as many engine frames as the time since the last one calls for at
// the director's interval (so the game keeps its pace on 120 Hz screens), at most a few: a tab that
// was in the background resumes where it stopped instead of racing to catch up.
// Compiled only under emscripten.
#pragma once

#ifdef __EMSCRIPTEN__

#include <functional>

#include "engine/backend/RenderHost.h"

namespace engine {

class BrowserMainLoop {
public:
    /// Runs before every engine frame (input, timed work); the frame's number, from 1.
    using FrameHook = std::function<void(unsigned long long frame)>;

    /// Most engine frames run for one animation frame.
    static constexpr int kMaxFramesPerCallback = 4;

    BrowserMainLoop() = delete;

    /// Hands the loop to the browser and does not return (emscripten unwinds main()). `host` must
    /// live for the rest of the page's life.
    [[noreturn]] static void run(RenderHost* host, FrameHook beforeFrame);
    /// Engine frames run so far.
    static unsigned long long getFrameCount();
};

}  // namespace engine

#endif  // __EMSCRIPTEN__
