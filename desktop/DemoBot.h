// A player for the demo and for long unattended runs: it goes through the menus, picks a stage,
// and plays the battle through the same touches a finger gives (a finger held on the direction
// pad, taps on the fire button), as its battle pilot decides from the game state. After a cleared
// stage the game goes on through the tally to the next one by itself. The same seed and the same
// game give the same touches; it never draws on the game's random generator.
#pragma once

#include <bitset>
#include <cstdint>
#include <functional>

#include "BattlePilot.h"
#include "engine/base/Geometry.h"
#include "engine/core/Touch.h"

namespace engine {
class MenuItem;
}
class GameScene;

class DemoBot {
public:
    using TouchSink = std::function<void(engine::Event::TouchCode, int id, const engine::Vec2& point)>;

    /// Touch ids of the bot's two fingers.
    static constexpr int kPadFinger = 1;
    static constexpr int kFireFinger = 2;
    /// How far from the pad's centre the pad finger rests (the pad takes touches up to 64).
    static constexpr float kPadReach = 40.f;

    /// `firstLevel` for a game to begin on, 1..35, or one of these.
    static constexpr int kLevelBySeed = 0;     // a stage picked with the seed
    static constexpr int kLevelUnplayed = -1;  // the lowest stage not yet played, then by the seed

    DemoBot(uint32_t seed, TouchSink sink, int firstLevel = 1);

    /// Looks at the game after the previous frame and queues the touches of frame `frame`.
    void beforeFrame(unsigned long long frame);

    /// Fire taps given so far.
    unsigned long long getShots() const { return shots; }

private:
    uint32_t next();          // xorshift32
    int below(int n);         // 0..n-1
    void release();
    void hold(int heading);   // 0 up, 90 right, 180 down, 270 left
    void tap(int finger, const engine::Vec2& point);
    bool tapItem(const engine::MenuItem* item);
    void playMenu();
    void playStageSelection();
    void playBattle(GameScene* battle, bool mayTap);

    uint32_t state;
    TouchSink sink;
    int firstLevel;
    unsigned long long frame = 0;
    unsigned long long waitUntil = 0;   // no menu tap before this frame
    int chosenLevel = 0;                // the stage to reach in the current selection; 0 not chosen
    std::bitset<64> levelsPlayed;       // stages whose battle has been on screen
    // Fingers: the pad finger is down with `heading`; a tap's finger lifts in the next frame.
    bool padDown = false;
    int heading = 0;
    int liftFinger = 0;
    engine::Vec2 liftPoint;
    BattlePilot pilot;
    unsigned long long shots = 0;
};
