#ifdef __EMSCRIPTEN__

#include "engine/backend/BrowserMainLoop.h"

#include <emscripten/emscripten.h>

#include <cmath>
#include <cstdlib>

#include "engine/core/Director.h"

namespace engine {
namespace {

struct LoopState {
    RenderHost* host = nullptr;
    BrowserMainLoop::FrameHook beforeFrame;
    unsigned long long frames = 0;
    double dueAt = 0;  // ms (emscripten_get_now) at which the next engine frame is due
};

LoopState& state() {
    static LoopState loop;
    return loop;
}

void onAnimationFrame() {
    LoopState& loop = state();
    double interval = 1000.0 * Director::getInstance()->getAnimationInterval();
    if (!(interval > 0)) interval = 1000.0 / 60.0;
    double now = emscripten_get_now();
    // Half a frame of slack: animation frames at the display's rate jitter around the interval.
    int due = 0;
    while (due < BrowserMainLoop::kMaxFramesPerCallback && now + interval / 2 >= loop.dueAt) {
        ++due;
        loop.dueAt += interval;
    }
    if (now - loop.dueAt > interval) loop.dueAt = now;  // fell behind: drop the backlog
    for (int i = 0; i < due; ++i) {
        ++loop.frames;
        if (loop.beforeFrame) loop.beforeFrame(loop.frames);
        loop.host->runFrame();
    }
}

}  // namespace

void BrowserMainLoop::run(RenderHost* host, FrameHook beforeFrame) {
    LoopState& loop = state();
    loop.host = host;
    loop.beforeFrame = std::move(beforeFrame);
    loop.dueAt = emscripten_get_now();
    // 0 frames per second: the browser's animation frames; true: main() does not return.
    emscripten_set_main_loop(&onAnimationFrame, 0, true);
    std::abort();  // not reached: emscripten unwinds instead of returning
}

unsigned long long BrowserMainLoop::getFrameCount() { return state().frames; }

}  // namespace engine

#endif  // __EMSCRIPTEN__
