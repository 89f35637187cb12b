#include "DemoBot.h"

#include <cmath>
#include <cstdlib>

#include "GameManager.h"
#include "GameScene.h"
#include "KeyboardControls.h"
#include "LevelScene.h"
#include "MainMenuScene.h"
#include "PlayerEntity.h"
#include "StageTracker.h"
#include "engine/core/Director.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionScene.h"

using namespace engine;

namespace {
// Map points: the base's centre, and how near its row or column a shot could reach it.
const Vec2 kBase(208.f, 16.f);
constexpr float kBaseColumn = 24.f;
// Lined up: the bullet (centre line of the tank) passes within this of the target's centre.
constexpr float kAligned = 8.f;
// Frames without moving before the bot shoots ahead, and before it turns away.
constexpr int kShootWhenStill = 6;
constexpr int kTurnWhenStill = 30;
// Frames a menu must have been still before the bot taps it.
constexpr int kMenuSettle = 20;

Vec2 headingVector(int heading);

// Whether a shot from `from` along `heading` could reach the base before the target: the base lies
// ahead within reach of the bullet's line, and no target sits ahead nearer than it.
bool endangersBase(const Vec2& from, int heading, const Node* target) {
    Vec2 ahead = headingVector(heading);
    Vec2 toBase = kBase - from;
    float along = toBase.x * ahead.x + toBase.y * ahead.y;
    float across = std::fabs(toBase.x * ahead.y - toBase.y * ahead.x);
    if (along <= 0.f || across >= kBaseColumn) return false;
    if (!target) return true;
    Vec2 toTarget = target->getPosition() - from;
    float targetAlong = toTarget.x * ahead.x + toTarget.y * ahead.y;
    float targetAcross = std::fabs(toTarget.x * ahead.y - toTarget.y * ahead.x);
    return !(targetAcross <= kAligned && targetAlong > 0.f && targetAlong < along - 24.f);
}

Vec2 headingVector(int heading) {
    switch (heading) {
        case 0: return Vec2(0.f, 1.f);
        case 90: return Vec2(1.f, 0.f);
        case 180: return Vec2(0.f, -1.f);
        default: return Vec2(-1.f, 0.f);
    }
}

// The main layer of the scene on screen (not during a fade), as T.
template <typename T>
T* settledLayer() {
    Director* director = Director::getInstance();
    Scene* scene = director->getRunningScene();
    if (!scene || director->getNextScene() || dynamic_cast<TransitionScene*>(scene)) return nullptr;
    for (Node* child : scene->getChildren())
        if (auto* layer = dynamic_cast<T*>(child)) return layer;
    return nullptr;
}

MenuItem* menuItem(Node* parent, int tag, int index) {
    auto* menu = parent ? dynamic_cast<Menu*>(parent->getChildByTag(tag)) : nullptr;
    if (!menu || static_cast<int>(menu->getChildrenCount()) <= index) return nullptr;
    return dynamic_cast<MenuItem*>(menu->getChildren()[static_cast<size_t>(index)]);
}
}  // namespace

DemoBot::DemoBot(uint32_t seed, TouchSink touchSink, int level)
    : state(seed ? seed : 0x9e3779b9u), sink(std::move(touchSink)), firstLevel(level) {}

uint32_t DemoBot::next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

int DemoBot::below(int n) { return n > 0 ? static_cast<int>(next() % static_cast<uint32_t>(n)) : 0; }

void DemoBot::release() {
    if (!padDown) return;
    padDown = false;
    sink(Event::TouchCode::ENDED, kPadFinger, KeyboardControls::kPadCentre + headingVector(heading) * kPadReach);
}

void DemoBot::hold(int wanted) {
    Vec2 point = KeyboardControls::kPadCentre + headingVector(wanted) * kPadReach;
    if (!padDown) {
        sink(Event::TouchCode::BEGAN, kPadFinger, point);
        padDown = true;
    } else if (wanted != heading) {
        sink(Event::TouchCode::MOVED, kPadFinger, point);
    }
    heading = wanted;
}

void DemoBot::tap(int finger, const Vec2& point) {
    if (liftFinger != 0) return;  // one tap at a time: the last one lifts first
    sink(Event::TouchCode::BEGAN, finger, point);
    liftFinger = finger;
    liftPoint = point;
}

bool DemoBot::tapItem(const MenuItem* item) {
    if (!item || frame < waitUntil) return false;
    const Size& size = item->getContentSize();
    tap(kFireFinger, item->convertToWorldSpace(Vec2(size.width / 2, size.height / 2)));
    waitUntil = frame + kMenuSettle;
    return true;
}

void DemoBot::beforeFrame(unsigned long long current) {
    frame = current;
    if (liftFinger != 0) {
        sink(Event::TouchCode::ENDED, liftFinger, liftPoint);
        liftFinger = 0;
        return;  // a finger lifted this frame; the next decision comes in the next one
    }
    if (GameScene* battle = StageTracker::runningBattle()) {
        chosenLevel = 0;
        playBattle(battle);
        return;
    }
    release();
    if (auto* menu = settledLayer<MainMenuScene>()) {
        Node* container = menu->getContainer();
        if (container && container->getActionByTag(MainMenuScene::kContainerMoveTag)) {
            waitUntil = frame + kMenuSettle;  // still sliding in
            return;
        }
        tapItem(menuItem(container, MainMenuScene::kMenuTag, 0));  // "Play Game"
        return;
    }
    if (settledLayer<LevelScene>()) playStageSelection();
}

void DemoBot::playStageSelection() {
    auto* selection = settledLayer<LevelScene>();
    MenuItem* start = menuItem(selection, LevelScene::kMenuTag, 0);
    if (!start) return;  // between stages: it starts by itself
    if (chosenLevel == 0) {
        int maxLevel = GameManager::getInstance()->getMaxLevel();
        chosenLevel = firstLevel >= 1 && firstLevel <= maxLevel ? firstLevel : 1 + below(maxLevel);
        waitUntil = frame + kMenuSettle;
    }
    int level = GameManager::getInstance()->getLevel();
    if (level == chosenLevel) {
        if (tapItem(start)) chosenLevel = 0;
        return;
    }
    // "next" and "back" wrap around; take the shorter way.
    int maxLevel = GameManager::getInstance()->getMaxLevel();
    int forward = (chosenLevel - level + maxLevel) % maxLevel;
    tapItem(menuItem(selection, LevelScene::kMenuTag, forward <= maxLevel / 2 ? 1 : 2));
}

void DemoBot::playBattle(GameScene* battle) {
    PlayerEntity* player = battle->getDefaultPlayer();
    if (!player || !player->isVisible() || battle->isPaused()) {
        release();
        stillFrames = 0;
        return;
    }
    const Vec2 position = player->getPosition();

    // The nearest enemy on the field.
    const Node* target = nullptr;
    float best = 0.f;
    if (Node* enemies = battle->getEnemyBatch()) {
        for (Node* enemy : enemies->getChildren()) {
            if (!enemy->isVisible()) continue;
            Vec2 d = enemy->getPosition() - position;
            float distance = std::fabs(d.x) + std::fabs(d.y);
            // Enemies lined up on the base come first.
            Vec2 e = enemy->getPosition();
            if (std::fabs(e.x - kBase.x) < kBaseColumn || std::fabs(e.y - kBase.y) < kBaseColumn) distance *= 0.25f;
            if (!target || distance < best) {
                target = enemy;
                best = distance;
            }
        }
    }

    // Blocked: the pad is held but the tank has not moved.
    bool moved = position.x != lastPosition.x || position.y != lastPosition.y;
    lastPosition = position;
    stillFrames = padDown && !moved ? stillFrames + 1 : 0;

    int wanted = heading;
    bool lined = false;
    if (detourFrames > 0) {
        --detourFrames;
        wanted = detourHeading;
    } else if (target) {
        Vec2 d = target->getPosition() - position;
        if (std::fabs(d.x) <= kAligned) {
            wanted = d.y > 0 ? 0 : 180;
            lined = true;
        } else if (std::fabs(d.y) <= kAligned) {
            wanted = d.x > 0 ? 90 : 270;
            lined = true;
        } else {
            // Head for the target's column; along the way the rows and columns line up.
            wanted = d.x > 0 ? 90 : 270;
        }
    } else if (padDown && stillFrames == 0) {
        wanted = heading;  // no enemy yet: keep roaming
    } else {
        wanted = 90 * below(4);
    }

    if (stillFrames >= kTurnWhenStill) {
        // Turn away for a while, to any other heading.
        detourHeading = (heading + 90 * (1 + below(3))) % 360;
        detourFrames = 30 + below(60);
        wanted = detourHeading;
        stillFrames = 0;
    }
    hold(wanted);

    bool facing = static_cast<int>(player->getRotation()) == wanted;
    bool wantsShot = (lined && facing) || stillFrames >= kShootWhenStill;
    if (wantsShot && endangersBase(position, static_cast<int>(player->getRotation()), target)) wantsShot = false;
    if (wantsShot && !player->getReload()) {
        tap(kFireFinger, KeyboardControls::fireButtonPoint());
        ++shots;
    }
}
