#include "StartupTimer.h"

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "StateSnapshot.h"

namespace {

int64_t nowNs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

struct Marks {
    // Taken while the program's static objects are made, before main.
    int64_t programStart = nowNs();
    int64_t firstFrame = 0;
    int64_t menu = 0;
    int64_t lastFrame = 0;
    bool enabled = std::getenv("FORTVALE_TIMINGS") != nullptr;
};

Marks& marks() {
    static Marks instance;
    return instance;
}
// Made during static initialisation, so that programStart is read before main runs.
const Marks& startMark = marks();

// The launcher's clock reading, when it passed one that lies before the program's own start.
int64_t origin() {
    const char* given = std::getenv("FORTVALE_TIMINGS");
    char* end = nullptr;
    long long launched = given ? std::strtoll(given, &end, 10) : 0;
    // A reading within the minute before the program started; anything else ("1") is no reading.
    bool valid = given && end && *end == '\0' && launched <= marks().programStart &&
                 marks().programStart - launched < 60000000000LL;
    return valid ? launched : marks().programStart;
}

double ms(int64_t from, int64_t to) { return static_cast<double>(to - from) / 1e6; }

}  // namespace

void StartupTimer::afterFrame() {
    Marks& m = marks();
    if (!m.enabled || m.menu) return;
    if (!m.firstFrame) m.firstFrame = nowNs();
    if (StateSnapshot::currentSceneName() == "MainMenuScene") m.menu = nowNs();
}

void StartupTimer::lastFrame() { marks().lastFrame = nowNs(); }

void StartupTimer::report() {
    const Marks& m = marks();
    (void)startMark;
    if (!m.enabled) return;
    int64_t end = nowNs(), start = origin();
    std::fprintf(stderr, "timings: program loaded %.1f ms, first frame %.1f ms, main menu %.1f ms, exit %.1f ms\n",
                 ms(start, m.programStart), m.firstFrame ? ms(start, m.firstFrame) : -1.0,
                 m.menu ? ms(start, m.menu) : -1.0, m.lastFrame ? ms(m.lastFrame, end) : -1.0);
}
