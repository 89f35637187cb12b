#include "DesktopOptions.h"

#include <cerrno>
#include <cstdlib>

namespace {
bool parseCount(const std::string& text, unsigned long long& value) {
    if (text.empty() || text[0] == '-' || text[0] == '+') return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtoull(text.c_str(), &end, 10);
    return errno == 0 && end && *end == '\0';
}

bool parseFrameFile(const std::string& text, FrameFile& out) {
    size_t colon = text.find(':');
    if (colon == std::string::npos || colon + 1 >= text.size()) return false;
    unsigned long long frame = 0;
    if (!parseCount(text.substr(0, colon), frame) || frame == 0) return false;
    out.frame = frame;
    out.path = text.substr(colon + 1);
    return true;
}
}  // namespace

bool DesktopOptions::parse(int argc, const char* const* argv, DesktopOptions& out, std::string& error) {
    out = DesktopOptions();
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) {
                error = option + " needs a value";
                return false;
            }
            into = argv[++i];
            return true;
        };
        std::string text;
        if (option == "--help" || option == "-h") {
            out.help = true;
        } else if (option == "--headless") {
            out.headless = true;
        } else if (option == "--frames") {
            unsigned long long frames = 0;
            if (!value(text)) return false;
            if (!parseCount(text, frames)) {
                error = "--frames needs a whole number, not '" + text + "'";
                return false;
            }
            out.frames = static_cast<long long>(frames);
        } else if (option == "--screenshot" || option == "--state") {
            FrameFile entry;
            if (!value(text)) return false;
            // For the demo, a folder (a value ending in '/') takes a picture of every stage.
            if (option == "--screenshot" && !text.empty() && text.back() == '/') {
                out.screenshotDir = text;
                continue;
            }
            if (!parseFrameFile(text, entry)) {
                error = option + " needs FRAME:PATH with FRAME 1 or more, not '" + text + "'";
                return false;
            }
            (option == "--screenshot" ? out.screenshots : out.states).push_back(entry);
        } else if (option == "--demo") {
            out.demo = true;
        } else if (option == "--window") {
            out.window = true;
        } else if (option == "--hash") {
            out.hash = true;
        } else if (option == "--offline") {
            out.offline = true;
        } else if (option == "--stretch") {
            out.stretch = true;
        } else if (option == "--verbose") {
            out.verbose = true;
        } else if (option == "--until-menu") {
            out.untilMenu = true;
        } else if (option == "--no-draw") {
            out.noDraw = true;
        } else if (option == "--record") {
            if (!value(out.recordFile)) return false;
        } else if (option == "--seed" || option == "--stages" || option == "--level") {
            unsigned long long number = 0;
            if (!value(text)) return false;
            if (!parseCount(text, number) || (option == "--level" && number > 35) || number > 0xffffffffull) {
                error = option + (option == "--level" ? " needs a stage 0..35" : " needs a whole number") + ", not '" + text + "'";
                return false;
            }
            if (option == "--seed") out.seed = number;
            else if (option == "--stages") out.stages = static_cast<long long>(number);
            else out.level = static_cast<int>(number);
        } else if (option == "--input") {
            if (!value(out.inputFile)) return false;
        } else if (option == "--data-dir") {
            if (!value(out.dataDir)) return false;
        } else if (option == "--log") {
            if (!value(out.logFile)) return false;
        } else if (option == "--config-url") {
            if (!value(out.configUrl)) return false;
        } else if (option == "--backup-url") {
            if (!value(out.backupUrl)) return false;
        } else if (option == "--ca-file") {
            if (!value(out.caFile)) return false;
        } else {
            error = "unknown option '" + option + "'";
            return false;
        }
    }
    if (out.noDraw && !out.headless && !(out.demo && !out.window)) {
        error = "--no-draw needs --headless or --demo";
        return false;
    }
    if (!out.screenshotDir.empty() && !out.demo) {
        error = "--screenshot DIR/ (a folder) is for --demo; give FRAME:PATH otherwise";
        return false;
    }
    return true;
}

std::string DesktopOptions::usage() {
    return R"(Usage: fortvale [options]

Plays Fortvale in a window (800x480 to start, resizable; the picture keeps its 5:3 shape, with
bars). Mouse: touches. Keys: arrows/WASD steer, Space/Enter fire (held: again whenever the tank
may), P pause, M sound, Esc back (quits from the main menu), F11 fullscreen. Gamepads: d-pad or
left stick steer, A fires (held: as Space), Start pauses, Back as Esc.

Options:
  --help                 this text
  --headless             no window: draw offscreen (for scripts, screenshots and tests)
  --frames N             stop after N frames (60 frames = 1 s of game time)
  --input FILE           timed input, one event per line: FRAME EVENT ARGS, where EVENT is
                           down ID X Y | move ID X Y | up ID X Y   a finger (ID a whole number)
                           tap X Y                                 down in FRAME, up in the next
                           key down NAME | key up NAME             a key (SDL names: Left, Space, P)
                         X and Y in design points (800x480, origin bottom left); frames count
                         from 1; '#' starts a comment; bad lines are reported and skipped
  --screenshot F:PATH    write frame F as PNG (repeatable); with --demo, DIR/ (ending in '/')
                         takes pictures of every stage into DIR
  --state F:PATH         write a JSON snapshot of the game after frame F (repeatable)
  --data-dir DIR         the writable folder (user defaults, icon files)
  --log FILE             also write the log to FILE, debug lines included
  --verbose              show debug lines on the terminal too (it shows info and above)
  --stretch              stretch the picture to the window's shape (default: keep 5:3, with bars)
  --config-url URL       configuration endpoint instead of the built-in one
  --backup-url URL       backup-link address instead of the built-in one
  --ca-file FILE         CA bundle for HTTPS checks (a test server's own CA)
  --offline              no configuration requests (built-in values at once), so that start-up
                         takes the same frames in every run: for recordings and replays

Demo, recordings and hashes:
  --demo                 a bot plays, offscreen, printing stage, score, lives and enemies left;
                         it stops after its first game over (or --stages). Also what runs when
                         there is no display
  --window               show the demo in a window
  --seed N               the bot's seed (default 1); the same seed plays the same game
  --level N              the stage the bot picks at the start of a game, 1..35; 0: by the seed
  --stages N             stop once N stages have ended
  --no-draw              run frames without drawing (offscreen only; pictures need drawing)
  --record FILE          write every input event of the session to FILE in the --input format
  --until-menu           quit after the first frame that shows the main menu (start-up timing)
  --hash                 print the state hash (FNV-1a 64 of the --state JSON) at each stage end
)";
}
