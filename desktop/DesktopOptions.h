// The desktop program's command line: what to run (window or headless, how many frames), timed
// input, screenshots and state snapshots of given frames, folders, and configuration overrides.
#pragma once

#include <string>
#include <vector>

struct FrameFile {
    unsigned long long frame = 0;  // 1 is the first frame
    std::string path;
};

struct DesktopOptions {
    bool help = false;
    bool headless = false;
    long long frames = -1;  // stop after this many frames; -1: run until quit
    std::string inputFile;
    std::vector<FrameFile> screenshots;
    std::vector<FrameFile> states;
    std::string dataDir;
    std::string logFile;
    std::string configUrl;
    std::string backupUrl;
    std::string caFile;

    /// Reads argv; false with `error` set (one sentence) on a bad option or value.
    static bool parse(int argc, const char* const* argv, DesktopOptions& out, std::string& error);
    /// The --help text.
    static std::string usage();
};
