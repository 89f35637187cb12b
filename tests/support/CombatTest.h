// The fixture of combat tests: the battle fixture plus the bullet pool, the enemy spawner and the
// power-up manager of the running stage, helpers that fire bullets and place enemies by hand, and a
// count of the sound effects played between two moments.
#pragma once

#include <map>
#include <string>

#include "EnemyEntity.h"
#include "engine/tilemap/TMXTiledMap.h"
#include "support/BattleTest.h"

class Bullet;
class BulletCache;
class EnemyCache;
class Entity;
class ToolCache;

namespace battle::testing {

class CombatTest : public BattleTest {
protected:
    void SetUp() override;

    /// Stage 1 drawn from `rows`; with `enemies` false the spawner never announces an enemy, so only the enemies a test places itself are on the field.
    GameScene* startField(const Rows& rows, bool enemies = false);
    /// Writes the stage enemy table "AI/AI.plist" with entry "leve<level>" ("1".."20" -> type);
    /// keys left out read as type 0.
    void writeEnemyTable(int level, const std::map<int, int>& types);

    BulletCache* pool() const;
    EnemyCache* spawner() const;
    ToolCache* tools() const;

    /// Hands out the next bullet of the ring from `from` with `velocity`, fired by `owner` (its
    /// reload flag set as a shooter sets it), and returns it.
    Bullet* fire(const engine::Vec2& from, const engine::Vec2& velocity, Entity* owner, bool playerBullet);
    /// An enemy of `type` on the field at `at` heading `rotation`, counted as on the field.
    EnemyEntity* placeEnemy(EnemyType type, const engine::Vec2& at, float rotation = 180.f);
    /// An A1 tank at `at` whose components neither move nor shoot: only the test fires for it.
    EnemyEntity* idleEnemy(const engine::Vec2& at);
    /// The player's tank visible and vulnerable (no shield, per-frame checks running).
    void exposePlayer(const engine::Vec2& at);

    /// Starts a count of the effects played from now on; soundsPlayed() reads it.
    void markSounds();
    int soundsPlayed();

    /// Direct children of the tile map of type T (explosions, fragments' container, ...).
    template <typename T>
    int onMap() const {
        int count = 0;
        for (engine::Node* child : map()->getChildren()) count += dynamic_cast<T*>(child) != nullptr;
        return count;
    }
    /// Game-over banners on the scene (z order 100).
    int banners() const;

private:
    unsigned int soundMark = 0;
};

}  // namespace battle::testing
