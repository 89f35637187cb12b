/*
 * Ties input, recording and stage tracking to the frames of one run. start comes first, then
 * beginFrame before and endFrame after each frame. Touches from the script, the controls and the
 * bot go into the director's queue, and with a recording open the observers pass input on to the
 * recorder. endFrame lets the tracker judge the stage, and its callbacks print the stage lines.
 * The observers sit in shared engine objects and capture this, so the destructor removes them.
 */
#include "Session.h"

#include <cstdio>
#include <ctime>

#include "GameManager.h"
#include "engine/core/Director.h"

using namespace engine;
using engine::InputAction;

namespace {
void queue(Event::TouchCode code, int id, const Vec2& point) { Director::getInstance()->queueTouch(code, id, point); }
}  // namespace

Session::Session(SessionSettings chosen, InputScript input, KeyboardControls::Actions actions, Printer lines)
    : settings(std::move(chosen)),
      script(std::move(input)),
      controls(queue, std::move(actions)),
      printer(std::move(lines)),
      tracker(settings.hashStages) {
    if (settings.bot) bot = std::make_unique<DemoBot>(settings.botSeed, queue, settings.botFirstLevel);
    tracker.setOnBegin([this](const StageRecord& stage) {
        stageClock = std::clock();
        if (!settings.progress) return;
        char text[96];
        std::snprintf(text, sizeof text, "stage %d (level %d) begins at frame %llu", stage.index, stage.level,
                      stage.beginFrame);
        print(text);
    });
    tracker.setOnEnd([this](const StageRecord& stage) {
        // Hash lines take precedence and are printed even with progress off. They leave out the
        // processor time, which differs from run to run and would spoil a comparison of two
        // outputs.
        if (settings.hashStages) {
            print(stage.describe());
        } else if (settings.progress) {
            // The processor time covers the game and the bot, and drawing unless it is off.
            double cpu = static_cast<double>(std::clock() - stageClock) / CLOCKS_PER_SEC;
            char text[48];
            std::snprintf(text, sizeof text, ", %.3f s of CPU", cpu);
            print(stage.summary() + text);
        }
    });
}

Session::~Session() {
    Director::getInstance()->setTouchObserver(nullptr);
    engine::Controls::getInstance()->setObserver(nullptr);
    recorder.close();
}

bool Session::start() {
    if (!settings.recordPath.empty()) {
        // Opened before an observer is set, so a failure leaves the engine's shared objects
        // untouched.
        if (!recorder.open(settings.recordPath)) return false;
        Director::getInstance()->setTouchObserver(
            [this](Event::TouchCode code, int id, const Vec2& point) { recorder.touch(code, id, point); });
        // Held actions and Back are recorded as the keys that give them (a gamepad as the first key
        // bound to the action); pause and sound taps are recorded as the touches they become.
        engine::Controls::getInstance()->setObserver([this](InputAction action, int source, bool down) {
            if (action == InputAction::PAUSE || action == InputAction::SOUND || action == InputAction::FULLSCREEN) return;
            // A source above 0 is taken as an SDL keycode; otherwise the name is looked up from
            // the action.
            const char* name = source > 0 ? SDL_GetKeyName(source) : engine::SdlInput::keyNameFor(action);
            recorder.key(down, name);
        });
    }
    return true;
}

void Session::print(const std::string& line) const {
    if (printer) {
        printer(line);
        return;
    }
    std::printf("%s\n", line.c_str());
    // Flushed line by line, so output sent to a pipe or a file appears while the game is still
    // running.
    std::fflush(stdout);
}

void Session::beginFrame(unsigned long long frame) {
    currentFrame = frame;
    // Set before anything below can cause input, so that the lifted taps are already recorded
    // under the new frame.
    recorder.setFrame(frame);
    // Comes before the script's events, since a new tap is ignored while one on the same button is
    // still waiting to be lifted.
    controls.beginFrame();
    for (const InputEvent& event : script.eventsForFrame(frame)) {
        switch (event.kind) {
            case InputEvent::Kind::DOWN: queue(Event::TouchCode::BEGAN, event.id, event.point); break;
            case InputEvent::Kind::MOVE: queue(Event::TouchCode::MOVED, event.id, event.point); break;
            case InputEvent::Kind::UP: queue(Event::TouchCode::ENDED, event.id, event.point); break;
            // Script keys take the same way as real ones, through the controls, so they can steer,
            // become taps or call the program's actions.
            case InputEvent::Kind::KEY_DOWN: keyDown(SDL_GetKeyFromName(event.key.c_str())); break;
            case InputEvent::Kind::KEY_UP: keyUp(SDL_GetKeyFromName(event.key.c_str())); break;
        }
    }
    if (bot) bot->beforeFrame(frame);
}

void Session::endFrame(unsigned long long frame) {
    tracker.afterFrame(frame);
    // Tested after the tracker has run, so a stage that ended in this frame gets no progress line
    // on top of its end line.
    if (!settings.progress || !tracker.isInStage()) return;
    const StageRecord& stage = tracker.getCurrent();
    // The frame a stage begins in gives no line. With a spacing of 1200 and a stage begun at frame
    // 500, lines come at frames 1700, 2900 and so on. The spacing is a divisor and must not be 0.
    if (frame <= stage.beginFrame || (frame - stage.beginFrame) % settings.progressEveryFrames != 0) return;
    GameManager* game = GameManager::getInstance();
    char text[160];
    std::snprintf(text, sizeof text, "stage %d (level %d), frame %llu: score %d, lives %d, enemies left %d", stage.index,
                  stage.level, frame, game->getScore(), game->getLives(),
                  game->getEnemyRemain() + game->getCurrentEnemyCount());
    print(text);
}
