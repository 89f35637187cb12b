// The demo bot's battle play: from what the game shows (the map's tiles, the tanks, the spawn stars,
// the bullets in flight, the power-ups) it picks where to go and whether to fire, as a player would
// with the pad and the fire button. Every few frames, and whenever the tank reaches another lane
// crossing, it plans on the tile grid: the cheapest way (through bricks where shooting through is
// shorter, round the tanks and the bullets on their way) to the best goal among a lane from which
// an enemy can be shot, a place in the way of an enemy or a bullet that threatens the base, a
// place beside the base where an enemy driving down will arrive, a power-up worth taking, and,
// with nothing else to do, a guard above the base. Hunting far from the base costs extra. Between
// plans it meets bullets coming at it with a shot or steps out of their way, shoots what is lined
// up, and never fires where the shot would reach its own base. It reads the game and changes
// nothing; its only randomness is its own generator, seeded with the bot's seed.
#pragma once

#include <cstdint>
#include <vector>

#include "BattlePlanner.h"
#include "engine/base/Geometry.h"

class GameScene;
class PlayerEntity;

class BattlePilot {
public:
    /// What to do in the coming frame: hold the pad at `heading` (-1: lift the finger), and fire.
    struct Decision {
        int heading = -1;
        bool fire = false;
    };

    /// The seed also picks how early the bot goes to wait beside the base for an enemy driving down
    /// there, which is the main difference between the ways it plays a stage.
    explicit BattlePilot(uint32_t seed)
        : flankWatch(200 + 100 * static_cast<int>(seed % 3)), state(seed * 2654435761u + 1u) {}

    /// Chooses the frame's input from the battle as the previous frame left it.
    Decision decide(GameScene* battle, unsigned long long frame);

private:
    struct Foe {
        engine::Vec2 position;
        int heading = 0;
        bool arriving = false;  // still a spawn star
    };
    struct Shell {
        engine::Vec2 position;
        engine::Vec2 velocity;  // map points per frame
    };
    struct Goal {
        int i = 0, j = 0;
        int facing = -1;  // the heading to shoot from there; -1 none
        int cost = BattlePlanner::kUnreached;
    };

    uint32_t next();  // xorshift32
    void look(GameScene* battle);
    void plan(GameScene* battle, PlayerEntity* player, int placeI, int placeJ);
    void considerFoe(const Foe& foe, int bulletSpeed, Goal& best);
    void considerFlanks(Goal& best);
    void considerShells(int laneFrames, Goal& best);
    void offer(Goal& best, Goal candidate) const;
    void considerPowerUps(GameScene* battle, PlayerEntity* player, Goal& best);
    Goal guardGoal() const;
    int leashLanes(int i, int j) const;
    int bottomReachedFrom(const Foe& foe) const;
    int dodge(PlayerEntity* player, bool& fire) const;
    bool worthFiring(PlayerEntity* player, int facing, bool blockedAhead) const;

    int flankWatch;  // map points above the bottom (about frames at the slowest speed)
    uint32_t state;
    BattlePlanner planner;
    std::vector<Foe> foes;       // reused every frame
    std::vector<Shell> shells;
    std::vector<int> extraCost;  // per place, for the planner
    const GameScene* battleSeen = nullptr;  // identity only
    unsigned long long nextPlanFrame = 0;
    int plannedFromI = 0, plannedFromJ = 0;
    bool centreExposed = false;  // shots from the middle spawn point reach the base
    bool leashed = true;         // hunting stays near the base
    int killsSeen = 0;
    unsigned long long lastKillFrame = 0;
    Goal goal;
    int goalHeading = -1;  // first step towards the goal; -1 there
    // Being stuck: the pad is held, the tank does not move.
    engine::Vec2 lastPosition;
    int heldHeading = -1;
    int stillFrames = 0;
    int detourHeading = -1;
    int detourFrames = 0;
};
