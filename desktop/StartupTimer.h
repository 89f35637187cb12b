// Start-up and exit of the desktop program timed inside the process, printed on stderr at the end
// when FORTVALE_TIMINGS is set: the first frame on screen and the main menu, from the process's
// start, and the time from the last frame to the end of main. FORTVALE_TIMINGS may carry the
// launcher's CLOCK_MONOTONIC reading in nanoseconds taken just before it started the process, so
// that loading the program counts too; otherwise times run from the program's static start-up.
#pragma once

#include <cstdint>

class StartupTimer {
public:
    /// After each frame: notes the first one and the first with the main menu on screen.
    static void afterFrame();
    /// After the last frame.
    static void lastFrame();
    /// At the end of main: prints the line (only when FORTVALE_TIMINGS is set).
    static void report();
};
