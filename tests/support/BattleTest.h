// The fixture of battle tests: the game fixture (fresh game singletons) plus the game's sprite sheet, a fresh game state,
// the director resumed afterwards, and helpers that build the battle scene of a stage, from the
// game's own maps or from small fixture maps written into the test's folder.
#pragma once

#include <string>
#include <vector>

#include "GameScene.h"
#include "support/GameTest.h"

namespace engine {
class TMXTiledMap;
}
class PlayerEntity;

namespace battle::testing {

/// A stage drawn as 26 strings of 26 characters, row 0 (the top) first: '.' empty, 'B' brick,
/// 'S' steel, 'H' a base tile.
using Rows = std::vector<std::string>;

class BattleTest : public engine::testing::GameTest {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Builds the battle scene of `level` and shows its first frame; nullptr when it did not build.
    GameScene* startStage(int level);
    /// Writes map/tank<level>.tmx into the test's folder (searched before the game's assets) with
    /// the game's tileset; layers as asked.
    void writeStage(int level, const Rows& rows, bool withTop = true, bool withHome = true, bool withBricks = true);
    /// An empty field with the base and its wall in place, as every stage has them.
    static Rows openField();

    /// Runs until the player's tank has entered (star at 1 s, tank 1.1 s later).
    void enterPlayer();

    GameScene* scene() const { return GameScene::getCurrentGameScene(); }
    engine::TMXTiledMap* map() const;
    PlayerEntity* player() const;
    /// Where a map point is on screen.
    static engine::Vec2 screenPoint(const engine::Vec2& mapPoint);
};

}  // namespace battle::testing
