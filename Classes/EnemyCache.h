// The enemy spawner of one stage: builds the stage's twenty tanks up front, shows their icons,
// announces each with a spawn star at the middle, right and left spawn points in turn, keeps at
// most four on the field or arriving, checks the player's bullets against them every frame, and
// hands over to the score tally three seconds after the twentieth is gone. Also destroys or
// freezes every enemy on the field for the power-ups. Positions are map points.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "DelayedCall.h"

#include "engine/base/Geometry.h"
#include "engine/scene/Sprite.h"

namespace engine {
class SpriteBatchNode;
}

class EnemyEntity;
class GameScene;

class EnemyCache : public engine::Sprite {
public:
    static constexpr int kEnemiesPerStage = 20;
    /// Most enemies on the field or arriving.
    static constexpr int kMostOnField = 4;
    static constexpr int kBatchCapacity = 29;
    /// The first icon's tag; icon i is tagged kIconTag + i.
    static constexpr int kIconTag = 100;
    /// Seconds: spawner built -> first star; star -> its enemy; between stars while the field fills;
    /// last enemy gone -> score tally.
    static constexpr float kFirstStarDelay = 1.f;
    static constexpr float kStarToEnemyDelay = 1.f;
    static constexpr float kFillInterval = 2.f;
    static constexpr float kStageEndDelay = 3.f;
    /// Timer keys on the spawner.
    static const char* const kFirstThreeKey;
    static const char* const kContinueKey;

    ENGINE_CREATE_FUNC(EnemyCache)
    /// Reseeds the random generator with 0, builds the tanks from the stage enemy table and the
    /// icons, and schedules the first star.
    bool init() override;
    ~EnemyCache() override;

    virtual engine::SpriteBatchNode* getBatch() const { return batch; }
    virtual void setBatch(engine::SpriteBatchNode* value) { batch = value; }

    void initEnemies();
    void initEnemySymbols();
    /// Announces the next enemy: a star at the next spawn point, the enemy 1 s later.
    void addStar();
    /// Lets the next waiting enemy enter at `point`.
    void spawnEnemy(const engine::Vec2& point);
    /// Every 2 s while the field fills: the next star, until four are present.
    void spawnFirstThreeEnemy(float dt);
    /// Every frame after that: the next star whenever three or fewer are present.
    void continueSpawnEnemy(float dt);
    /// The per-frame player-bullet check of every visible enemy.
    void checkForBulletCollisions();
    void update(float dt) override;
    /// Destroys every enemy on the field (not those still in their star).
    void removeAllEnemyActive();
    /// Freezes every enemy on the field.
    void passAllEnemy();

    /// Spawn point of slot 0 (middle), 1 (right) and 2 (left).
    static engine::Vec2 spawnPoint(int slot);
    /// The stage's enemies not yet destroyed, in table order (retained).
    const std::vector<EnemyEntity*>& getEnemies() const { return enemies; }
    /// Whether the hand-over to the score tally has been scheduled.
    bool isStageEndScheduled() const { return stageEndScheduled; }

    EnemyCache() = default;

private:
    void takeOffField(EnemyEntity* enemy);
    void checkStageEnd();
    // Snapshot of the batch's children for one pass (removals during the pass leave it alone);
    // kept as a member so a pass allocates nothing.
    const std::vector<engine::Node*>& snapshotBatch(std::vector<engine::Node*>& into) const;

    engine::SpriteBatchNode* batch = nullptr;  // child
    std::vector<EnemyEntity*> enemies;         // retained
    // The enemies due to appear where their star shines, each kStarToEnemyDelay after its star.
    struct Arrival {
        engine::Vec2 point;
        std::unique_ptr<DelayedCall> call;
    };
    std::array<Arrival, kMostOnField> arrivals;
    std::vector<engine::Node*> pass;
    bool stageEndScheduled = false;
    // The tally's delay, made with the stage and run on the scene that ends (it fires only while
    // that scene, and so this cache inside it, lives).
    std::unique_ptr<DelayedCall> stageEnd;
    GameScene* stageEndScene = nullptr;
};
