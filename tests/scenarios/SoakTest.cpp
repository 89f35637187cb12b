// The bot plays whole games, stage after stage (FORTVALE_SOAK_STAGES, default 4; scripts/soak runs
// 200 under the address and undefined-behaviour sanitizers with leak checking), each new game on the
// lowest stage it has not played yet, and after every frame the game state must hold together: no
// more enemies present than announced, kills that add up to the enemies destroyed, no twenty-first
// enemy, at most four on the field, lives never below zero, the stage number in range. Every stage
// must also come to an end. A soak of full length (200 stages or more) goes on, up to twice as
// long, until it has cleared half that many stages and played every one of the 35, so that stage
// ends, tallies and long games are soaked too, and it fails if it gets there by neither.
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

// The length of the full soak, which must cover every stage and clear half as many.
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
    // What the finished stages cover, brought up to date as stages end.
    const StageTracker& tracker = session.getTracker();
    const int maxLevel = GameManager::getInstance()->getMaxLevel();
    const bool fullLength = stages >= kFullSoakStages;
    const int most = fullLength ? 2 * stages : stages;
    int cleared = 0;
    std::set<int> levels;
    size_t counted = 0;
    auto covered = [&] {
        for (; counted < tracker.getFinished().size(); ++counted) {
            cleared += tracker.getFinished()[counted].cleared ? 1 : 0;
            levels.insert(tracker.getFinished()[counted].level);
        }
        return cleared >= stages / 2 && static_cast<int>(levels.size()) == maxLevel;
    };
    auto enough = [&] { return fullLength && tracker.getStagesEnded() >= stages && covered(); };
    play(session, most, kMostFramesPerStage * static_cast<unsigned long long>(most), [&](unsigned long long frame) {
        if (!broken.empty()) return;
        broken = brokenInvariant();
        if (!broken.empty()) brokenAt = frame;
        if (tracker.isInStage() && frame - tracker.getCurrent().beginFrame > kMostFramesPerStage)
            FAIL() << "stage " << tracker.getCurrent().index << " (level " << tracker.getCurrent().level
                   << ") has not ended after 30 minutes of game time";
    }, enough);
    engine::Director::getInstance()->setDrawingEnabled(true);
    engine::Log::resetSink();
    covered();
    EXPECT_EQ(broken, "") << "at frame " << brokenAt;
    EXPECT_EQ(errors, 0) << "first: " << firstError;
    std::printf("soak: %d stages (%d cleared, %d game overs), %zu different stages\n", tracker.getStagesEnded(), cleared,
                tracker.getGameOvers(), levels.size());
    if (!fullLength) {
        EXPECT_EQ(tracker.getStagesEnded(), stages);
        return;
    }
    EXPECT_GE(tracker.getStagesEnded(), stages);
    EXPECT_GE(cleared, stages / 2) << "cleared stages in " << tracker.getStagesEnded();
    EXPECT_EQ(static_cast<int>(levels.size()), maxLevel) << "different stages in " << tracker.getStagesEnded();
}

}  // namespace
