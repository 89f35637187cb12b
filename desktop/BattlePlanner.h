// The demo bot's picture of the battlefield: what each of the 26 x 26 tiles holds, read from the
// stage's "bricksLayer" (so bricks that anyone shot away are gone), the places a tank can stand, the
// cheapest way there from the bot's tank, and where a shot along a lane goes. It only reads the
// game; one instance lives as long as the bot and reuses its buffers, so a search allocates nothing.
//
// A place is a lane crossing: a tank centred at (16 i, 16 j) map points, i and j in 1..25, covers
// the tile columns i - 1 and i and the tile rows 25 - j and 26 - j (rows count from the top).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

class GameScene;

class BattlePlanner {
public:
    enum class Tile : uint8_t { EMPTY, BRICK, STEEL, BASE, HOME_BRICK };

    static constexpr int kTiles = 26;
    static constexpr int kLanes = 25;  // places 1..25 on each axis
    static constexpr int kUnreached = 1 << 29;

    /// Headings as the game spells them: 0 up, 90 right, 180 down, 270 left.
    static int stepX(int heading) { return heading == 90 ? 1 : heading == 270 ? -1 : 0; }
    static int stepY(int heading) { return heading == 0 ? 1 : heading == 180 ? -1 : 0; }

    /// Reads every tile of the battle's map.
    void readMap(GameScene* battle);

    Tile tile(int column, int row) const;
    /// True when a tank can stand at place (i, j) once its bricks are shot away: nothing of steel,
    /// no base and no base wall under it (the bot never breaks the base's own wall).
    bool standable(int i, int j) const;
    /// True when a tank could stand at (i, j) as the map is now.
    bool free(int i, int j) const;

    /// Cheapest frames from place (fromI, fromJ) to every other place, for a tank that moves one lane
    /// in `laneFrames` and shoots through a row of bricks in `brickFrames`; `extra` adds a cost per
    /// place (other tanks, enemy lines of fire), or is empty.
    void search(int fromI, int fromJ, int laneFrames, int brickFrames, const std::vector<int>& extra);
    int cost(int i, int j) const { return inside(i, j) ? costs[index(i, j)] : kUnreached; }
    /// The heading of the first step on the cheapest way to (i, j); -1 at the start or unreached.
    int firstStep(int i, int j) const;

    struct Shot {
        int bricks = 0;            // brick tiles (or side-by-side pairs) met on the way
        bool blocked = false;      // steel stops it
        bool reachesBase = false;  // it would break the base's wall or hit the base
    };
    /// Where a shot from a tank centred at map point (x, y) heading `heading` goes, up to `reach`
    /// map points past the muzzle. A real shot ends at the first brick; `throughBricks` counts the
    /// bricks that shots one after another would break on the way instead.
    Shot trace(float x, float y, int heading, float reach, bool throughBricks) const;

    /// The place nearest to a tank at map point (x, y), rounding as a turn snaps it onto a lane.
    static int placeOfX(float x);
    static int placeOfY(float y);
private:
    static bool inside(int i, int j) { return i >= 1 && i <= kLanes && j >= 1 && j <= kLanes; }
    static int index(int i, int j) { return (j - 1) * kLanes + (i - 1); }
    bool leadingBricks(int i, int j, int heading) const;

    std::array<Tile, kTiles * kTiles> tiles{};
    std::array<bool, kLanes * kLanes> placeOpen{};      // standable
    std::array<uint8_t, kLanes * kLanes> placeBricks{};  // bit h: bricks ahead on stepping in with heading index h
    std::array<int, kLanes * kLanes> costs{};
    std::array<int8_t, kLanes * kLanes> firstSteps{};  // heading index 0..3 of the first step there; -1 none
    int startI = 0, startJ = 0;
    std::vector<std::pair<int, int>> heap;  // (cost, place index); reused
};
