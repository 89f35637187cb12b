// The demo bot over whole sessions: the same seed plays the same game, and after a cleared stage the
// bot goes through the tally into the next stage of the same game.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DemoBot.h"
#include "GameManager.h"
#include "engine/core/Director.h"
#include "scenarios/ReplaySession.h"

namespace {

using replay::testing::ReplaySessionTest;
using DemoSessionTest = ReplaySessionTest;

// Frames a stage may take here before the test gives up on it: 20 minutes of game time.
constexpr unsigned long long kMostFramesPerStage = 20ull * 60 * 60;

SessionSettings botSettings(uint32_t seed, int firstLevel) {
    SessionSettings settings;
    settings.progress = false;
    settings.hashStages = true;
    settings.bot = true;
    settings.botSeed = seed;
    settings.botFirstLevel = firstLevel;
    return settings;
}

TEST_F(DemoSessionTest, TheSameSeedPlaysTheSameGame) {
    std::vector<std::string> runs[2];
    for (std::vector<std::string>& lines : runs) {
        freshGame();
        Session session(botSettings(5, 2), InputScript(), {}, silent);
        engine::Director::getInstance()->setDrawingEnabled(false);
        play(session, 2, 2 * kMostFramesPerStage);
        engine::Director::getInstance()->setDrawingEnabled(true);
        lines = stageLines(session);
    }
    ASSERT_EQ(runs[0].size(), 2u);
    EXPECT_EQ(runs[0], runs[1]);
}

TEST_F(DemoSessionTest, AfterAClearedStageTheGameGoesOnWithTheNextStage) {
    freshGame();
    Session session(botSettings(2, DemoBot::kLevelUnplayed), InputScript(), {}, silent);
    engine::Director::getInstance()->setDrawingEnabled(false);
    constexpr int kStages = 6;
    play(session, kStages, kStages * kMostFramesPerStage);
    engine::Director::getInstance()->setDrawingEnabled(true);
    const std::vector<StageRecord>& done = session.getTracker().getFinished();
    ASSERT_EQ(done.size(), static_cast<size_t>(kStages));
    bool followed = false;
    for (size_t k = 0; k + 1 < done.size(); ++k) {
        if (!done[k].cleared) continue;
        followed = true;
        const StageRecord& next = done[k + 1];
        EXPECT_EQ(next.level, done[k].level % GameManager::getInstance()->getMaxLevel() + 1) << "after stage " << k + 1;
        // The same game: the score is carried on, and the tally takes seconds, not a trip to the menus.
        EXPECT_GE(next.score, done[k].score) << "after stage " << k + 1;
        EXPECT_LT(next.beginFrame - done[k].endFrame, 20u * 60u) << "after stage " << k + 1;
    }
    EXPECT_TRUE(followed) << "no stage of " << kStages << " was cleared";
}

}  // namespace
