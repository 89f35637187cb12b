#include "KeyboardControls.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Director.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"

using engine::Event;
using engine::Vec2;

const Vec2 KeyboardControls::kPadCentre(94, 94);
const Vec2 KeyboardControls::kPauseButton(92, 420);
const Vec2 KeyboardControls::kSoundButton(92, 320);

namespace {
// Sources of held directions besides keys (whose keycodes are positive).
constexpr int kDpadSourceBase = -100;
constexpr int kStickSource = -200;
constexpr Sint16 kStickThreshold = 16000;
}  // namespace

Vec2 KeyboardControls::fireButtonPoint() {
    float width = 0.f;
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    if (frames->hasSpriteFrame("btn_fire2.png"))
        width = frames->getSpriteFrameByName("btn_fire2.png")->getOriginalSize().width;
    float screenWidth = engine::Director::getInstance()->getVisibleSize().width;
    return Vec2(screenWidth - width / 2 - 30, 70);
}

KeyboardControls::KeyboardControls(TouchSink touchSink, Actions programActions)
    : sink(std::move(touchSink)), actions(std::move(programActions)) {}

Vec2 KeyboardControls::padPoint(Direction direction) {
    switch (direction) {
        case Direction::UP: return kPadCentre + Vec2(0, kPadReach);
        case Direction::RIGHT: return kPadCentre + Vec2(kPadReach, 0);
        case Direction::DOWN: return kPadCentre + Vec2(0, -kPadReach);
        default: return kPadCentre + Vec2(-kPadReach, 0);
    }
}

void KeyboardControls::beginFrame() {
    std::vector<PendingTap> lifting;
    lifting.swap(tapsToLift);
    for (const PendingTap& pending : lifting) sink(Event::TouchCode::ENDED, pending.id, pending.point);
}

void KeyboardControls::tap(int id, const Vec2& point) {
    // One tap per button per frame: a second press before the lift would only restart the first.
    for (const PendingTap& pending : tapsToLift)
        if (pending.id == id) return;
    sink(Event::TouchCode::BEGAN, id, point);
    tapsToLift.push_back({id, point});
}

bool KeyboardControls::keyDown(SDL_Keycode key, bool repeat) {
    switch (key) {
        case SDLK_UP: case SDLK_w: if (!repeat) holdDirection(key, Direction::UP); return true;
        case SDLK_RIGHT: case SDLK_d: if (!repeat) holdDirection(key, Direction::RIGHT); return true;
        case SDLK_DOWN: case SDLK_s: if (!repeat) holdDirection(key, Direction::DOWN); return true;
        case SDLK_LEFT: case SDLK_a: if (!repeat) holdDirection(key, Direction::LEFT); return true;
        case SDLK_SPACE: case SDLK_RETURN: case SDLK_KP_ENTER: if (!repeat) tapFire(); return true;
        case SDLK_p: if (!repeat) tapPause(); return true;
        case SDLK_m: if (!repeat) tapSound(); return true;
        case SDLK_ESCAPE: if (!repeat && actions.back) actions.back(); return true;
        case SDLK_F11: if (!repeat && actions.toggleFullscreen) actions.toggleFullscreen(); return true;
        default: return false;
    }
}

void KeyboardControls::keyUp(SDL_Keycode key) { releaseDirection(key); }

void KeyboardControls::handleControllerEvent(const SDL_Event& event) {
    if (event.type == SDL_CONTROLLERBUTTONDOWN || event.type == SDL_CONTROLLERBUTTONUP) {
        bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
        int source = kDpadSourceBase - event.cbutton.button;
        switch (event.cbutton.button) {
            case SDL_CONTROLLER_BUTTON_DPAD_UP: down ? holdDirection(source, Direction::UP) : releaseDirection(source); break;
            case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: down ? holdDirection(source, Direction::RIGHT) : releaseDirection(source); break;
            case SDL_CONTROLLER_BUTTON_DPAD_DOWN: down ? holdDirection(source, Direction::DOWN) : releaseDirection(source); break;
            case SDL_CONTROLLER_BUTTON_DPAD_LEFT: down ? holdDirection(source, Direction::LEFT) : releaseDirection(source); break;
            case SDL_CONTROLLER_BUTTON_A: if (down) tapFire(); break;
            case SDL_CONTROLLER_BUTTON_START: if (down) tapPause(); break;
            case SDL_CONTROLLER_BUTTON_BACK: if (down && actions.back) actions.back(); break;
            default: break;
        }
    } else if (event.type == SDL_CONTROLLERAXISMOTION) {
        if (event.caxis.axis != SDL_CONTROLLER_AXIS_LEFTX && event.caxis.axis != SDL_CONTROLLER_AXIS_LEFTY) return;
        SDL_GameController* controller = SDL_GameControllerFromInstanceID(event.caxis.which);
        if (!controller) return;
        int x = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX);
        int y = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTY);
        if (std::abs(x) < kStickThreshold && std::abs(y) < kStickThreshold) {
            releaseDirection(kStickSource);
            return;
        }
        // Stick y grows downwards.
        Direction direction = std::abs(x) >= std::abs(y) ? (x > 0 ? Direction::RIGHT : Direction::LEFT)
                                                         : (y > 0 ? Direction::DOWN : Direction::UP);
        holdDirection(kStickSource, direction);
    }
}

void KeyboardControls::holdDirection(int source, Direction direction) {
    auto it = std::find_if(held.begin(), held.end(), [source](const Held& h) { return h.source == source; });
    if (it != held.end()) {
        if (it->direction == direction && it + 1 == held.end()) return;
        held.erase(it);
    }
    held.push_back({source, direction});
    updatePad();
}

void KeyboardControls::releaseDirection(int source) {
    auto it = std::find_if(held.begin(), held.end(), [source](const Held& h) { return h.source == source; });
    if (it == held.end()) return;
    held.erase(it);
    updatePad();
}

void KeyboardControls::releaseAll() {
    held.clear();
    updatePad();
    beginFrame();
}

void KeyboardControls::updatePad() {
    if (held.empty()) {
        if (padDown) sink(Event::TouchCode::ENDED, kPadTouchId, padPoint(padDirection));
        padDown = false;
        return;
    }
    Direction wanted = held.back().direction;
    if (!padDown) {
        sink(Event::TouchCode::BEGAN, kPadTouchId, padPoint(wanted));
        padDown = true;
    } else if (wanted != padDirection) {
        sink(Event::TouchCode::MOVED, kPadTouchId, padPoint(wanted));
    }
    padDirection = wanted;
}
