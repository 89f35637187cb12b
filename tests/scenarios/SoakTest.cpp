// The bot plays whole games, stage after stage (FORTVALE_SOAK_STAGES, default 4; scripts/soak runs
// 200 under the address and undefined-behaviour sanitizers with leak checking), each new game on the
// lowest stage it has not played yet, and after every frame the game state must hold together: no
// more enemies present than announced, kills that add up to the enemies destroyed, no twenty-first
// enemy, at most four on the field, lives never below zero, the stage number in range. Every stage
// must also come to an end. A soak of full length must also have cleared at least half its stages
// and played every one of the 35, so that stage ends, tallies and long games are soaked too.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "EnemyCache.h"
#include "GameManager.h"
#include "GameScene.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/SpriteBatchNode.h"
#include "scenarios/ReplaySession.h"

namespace {

using replay::testing::ReplaySessionTest;
using SoakTest = ReplaySessionTest;

// The length of the full soak, which must cover every stage and clear half of them.
constexpr int kFullSoakStages = 200;

// Game time a stage may take before the soak calls it stuck: 30 minutes.
constexpr unsigned long long kMostFramesPerStage = 30ull * 60 * 60;

int soakStages() {
    const char* text = std::getenv("FORTVALE_SOAK_STAGES");
    int stages = text ? std::atoi(text) : 0;
    return stages > 0 ? stages : 4;
}

// The invariants of one frame; an empty string when they hold.
std::string brokenInvariant() {
    GameManager* game = GameManager::getInstance();
    const int remain = game->getEnemyRemain();
    const int current = game->getCurrentEnemyCount();
    const int kills = game->getEnemyAKilled() + game->getEnemyBKilled() + game->getEnemyCKilled() + game->getEnemyDKilled();
    const int announced = EnemyCache::kEnemiesPerStage - remain;
    auto fail = [&](const std::string& what) {
        return what + " (enemyRemain " + std::to_string(remain) + ", currentEnemyCount " + std::to_string(current) +
               ", kills " + std::to_string(kills) + ", lives " + std::to_string(game->getLives()) + ", level " +
               std::to_string(game->getLevel()) + ")";
    };
    if (game->getLives() < 0) return fail("lives below zero");
    if (game->getLevel() < 1 || game->getLevel() > game->getMaxLevel()) return fail("stage number out of range");
    GameScene* battle = StageTracker::runningBattle();
    if (!battle) return "";
    if (remain < 0) return fail("a twenty-first enemy was announced");
    if (current < 0 || current > announced) return fail("more enemies present than announced");
    if (kills != announced - current) return fail("kills do not add up to the enemies destroyed");
    if (EnemyCache* spawner = battle->getEnemyCache()) {
        int destroyed = EnemyCache::kEnemiesPerStage - static_cast<int>(spawner->getEnemies().size());
        if (destroyed != kills) return fail("the spawner lost " + std::to_string(destroyed) + " enemies");
        int onField = 0;
        if (engine::Node* batch = spawner->getBatch())
            for (engine::Node* enemy : batch->getChildren()) onField += enemy->isVisible() ? 1 : 0;
        if (onField > EnemyCache::kMostOnField) return fail(std::to_string(onField) + " enemies on the field");
    }
    return "";
}

TEST_F(SoakTest, TheBotPlaysStagesAndTheGameStateHoldsEveryFrame) {
    const int stages = soakStages();
    // Hundreds of stages of debug lines would only fill memory; errors are still counted.
    engine::Log::stopCapture();
    int errors = 0;
    std::string firstError;
    engine::Log::setSink([&](engine::LogLevel level, const std::string& line) {
        if (level != engine::LogLevel::ERROR) return;
        if (errors++ == 0) firstError = line;
    });
    SessionSettings settings = quiet();
    settings.bot = true;
    settings.botSeed = 20240601;
    settings.botFirstLevel = DemoBot::kLevelUnplayed;
    Session session(settings, InputScript(), {}, silent);
    engine::Director::getInstance()->setDrawingEnabled(false);
    std::string broken;
    unsigned long long brokenAt = 0;
    play(session, stages, kMostFramesPerStage * static_cast<unsigned long long>(stages), [&](unsigned long long frame) {
        if (!broken.empty()) return;
        broken = brokenInvariant();
        if (!broken.empty()) brokenAt = frame;
        const StageTracker& tracker = session.getTracker();
        if (tracker.isInStage() && frame - tracker.getCurrent().beginFrame > kMostFramesPerStage)
            FAIL() << "stage " << tracker.getCurrent().index << " (level " << tracker.getCurrent().level
                   << ") has not ended after 30 minutes of game time";
    });
    engine::Director::getInstance()->setDrawingEnabled(true);
    engine::Log::resetSink();
    EXPECT_EQ(broken, "") << "at frame " << brokenAt;
    EXPECT_EQ(session.getTracker().getStagesEnded(), stages);
    EXPECT_EQ(errors, 0) << "first: " << firstError;
    int cleared = 0;
    std::set<int> levels;
    for (const StageRecord& stage : session.getTracker().getFinished()) {
        cleared += stage.cleared ? 1 : 0;
        levels.insert(stage.level);
    }
    std::printf("soak: %d stages (%d cleared, %d game overs), %zu different stages\n",
                session.getTracker().getStagesEnded(), cleared, session.getTracker().getGameOvers(), levels.size());
    if (stages >= kFullSoakStages) {
        EXPECT_GE(cleared, stages / 2);
        EXPECT_EQ(levels.size(), static_cast<size_t>(GameManager::getInstance()->getMaxLevel()));
    }
}

}  // namespace
