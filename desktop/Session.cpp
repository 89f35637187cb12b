#include "Session.h"

#include <cstdio>
#include <ctime>

#include "GameManager.h"
#include "engine/core/Director.h"

using namespace engine;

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
    recorder.close();
}

bool Session::start() {
    if (!settings.recordPath.empty()) {
        if (!recorder.open(settings.recordPath)) return false;
        Director::getInstance()->setTouchObserver(
            [this](Event::TouchCode code, int id, const Vec2& point) { recorder.touch(code, id, point); });
    }
    return true;
}

void Session::print(const std::string& line) const {
    if (printer) {
        printer(line);
        return;
    }
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

void Session::beginFrame(unsigned long long frame) {
    currentFrame = frame;
    recorder.setFrame(frame);
    controls.beginFrame();
    for (const InputEvent& event : script.eventsForFrame(frame)) {
        switch (event.kind) {
            case InputEvent::Kind::DOWN: queue(Event::TouchCode::BEGAN, event.id, event.point); break;
            case InputEvent::Kind::MOVE: queue(Event::TouchCode::MOVED, event.id, event.point); break;
            case InputEvent::Kind::UP: queue(Event::TouchCode::ENDED, event.id, event.point); break;
            case InputEvent::Kind::KEY_DOWN: keyDown(SDL_GetKeyFromName(event.key.c_str())); break;
            case InputEvent::Kind::KEY_UP: keyUp(SDL_GetKeyFromName(event.key.c_str())); break;
        }
    }
    if (bot) bot->beforeFrame(frame);
}

void Session::endFrame(unsigned long long frame) {
    tracker.afterFrame(frame);
    if (!settings.progress || !tracker.isInStage()) return;
    const StageRecord& stage = tracker.getCurrent();
    if (frame <= stage.beginFrame || (frame - stage.beginFrame) % settings.progressEveryFrames != 0) return;
    GameManager* game = GameManager::getInstance();
    char text[160];
    std::snprintf(text, sizeof text, "stage %d (level %d), frame %llu: score %d, lives %d, enemies left %d", stage.index,
                  stage.level, frame, game->getScore(), game->getLives(),
                  game->getEnemyRemain() + game->getCurrentEnemyCount());
    print(text);
}

bool Session::keyDown(SDL_Keycode key, bool repeat) {
    // Keys that act on the program are recorded as keys; the rest become touches, recorded as such.
    if (key == SDLK_ESCAPE && !repeat) recorder.key(true, "Escape");
    return controls.keyDown(key, repeat);
}

void Session::keyUp(SDL_Keycode key) {
    if (key == SDLK_ESCAPE) recorder.key(false, "Escape");
    controls.keyUp(key);
}
