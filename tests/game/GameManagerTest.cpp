// The game state: creation values, the stage wrap, the high score rule, and what each reset keeps.
#include <gtest/gtest.h>

#include <cctype>

#include "GameManager.h"
#include "support/GameTest.h"

namespace {

using GameManagerTest = engine::testing::GameTest;

TEST_F(GameManagerTest, StartsWithTheCreationValues) {
    GameManager* game = GameManager::getInstance();
    EXPECT_EQ(game->getLevel(), 1);
    EXPECT_EQ(game->getLives(), 3);
    EXPECT_EQ(game->getScore(), 0);
    EXPECT_EQ(game->peekHighestScore(), 20000);
    EXPECT_EQ(game->getEnemyRemain(), 20);
    EXPECT_EQ(game->getCurrentEnemyCount(), 0);
    EXPECT_EQ(game->getEnemyAKilled() + game->getEnemyBKilled() + game->getEnemyCKilled() + game->getEnemyDKilled(), 0);
    EXPECT_FALSE(game->getOver());
    EXPECT_TRUE(game->getChooseLevel());
    EXPECT_EQ(game->getMaxLevel(), 35);
    EXPECT_EQ(GameManager::getInstance(), game);
}

struct LevelCase {
    const char* name;
    int start;
    int requested;
    int expected;
};
void PrintTo(const LevelCase& c, std::ostream* os) { *os << c.name; }

class SetLevelTest : public engine::testing::GameTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(SetLevelTest, WrapsAroundTheStages) {
    const LevelCase& c = GetParam();
    GameManager* game = GameManager::getInstance();
    game->setLevel(c.start);
    game->setLevel(c.requested);
    EXPECT_EQ(game->getLevel(), c.expected) << c.name << ": setLevel(" << c.requested << ") from " << c.start;
}

INSTANTIATE_TEST_SUITE_P(Table, SetLevelTest,
                         ::testing::Values(LevelCase{"next after last", 35, 36, 1},
                                           LevelCase{"back from first", 1, 0, 35},
                                           LevelCase{"last itself", 1, 35, 35},
                                           LevelCase{"first itself", 20, 1, 1},
                                           LevelCase{"middle", 1, 17, 17},
                                           LevelCase{"far below", 5, -40, 35},
                                           LevelCase{"far above", 5, 1000, 1}),
                         [](const auto& param) {
                             std::string name = param.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

TEST_F(GameManagerTest, HighestScoreMovesOnlyUpAndOnlyWhenAsked) {
    struct Step {
        int score;
        int expected;
    };
    // Below, equal, above, then a new game's low score still sees the kept value.
    const Step steps[] = {{100, 20000}, {20000, 20000}, {25300, 25300}, {0, 25300}, {25299, 25300}, {30000, 30000}};
    GameManager* game = GameManager::getInstance();
    for (const Step& step : steps) {
        game->setScore(step.score);
        EXPECT_EQ(game->getHighestScore(), step.expected) << "score " << step.score;
    }
    game->setScore(40000);
    EXPECT_EQ(game->peekHighestScore(), 30000) << "a higher score alone does not move the held value";
}

TEST_F(GameManagerTest, ResetGameKeepsStageCountersAndResetLevelKeepsTheGame) {
    GameManager* game = GameManager::getInstance();
    game->setLevel(7);
    game->setLives(1);
    game->setScore(4200);
    game->setOver(true);
    game->setChooseLevel(false);
    game->addEnemyAKilled(3);
    game->addEnemyDKilled(2);
    game->setEnemyRemain(4);
    game->addCurrentEnemyCountBy(2);
    game->setScore(game->getScore());
    EXPECT_EQ(game->getHighestScore(), 20000);

    game->resetLevel();
    EXPECT_TRUE(game->getOver()) << "only a new game clears the game-over flag";
    EXPECT_EQ(game->getLevel(), 7);
    EXPECT_EQ(game->getLives(), 1);
    EXPECT_EQ(game->getScore(), 4200);
    EXPECT_EQ(game->getEnemyAKilled(), 0);
    EXPECT_EQ(game->getEnemyDKilled(), 0);
    EXPECT_EQ(game->getEnemyRemain(), 20);
    EXPECT_EQ(game->getCurrentEnemyCount(), 0);

    game->addEnemyBKilled(5);
    game->setEnemyRemain(3);
    game->resetGame();
    EXPECT_FALSE(game->getOver());
    EXPECT_TRUE(game->getChooseLevel());
    EXPECT_EQ(game->getLevel(), 1);
    EXPECT_EQ(game->getLives(), 3);
    EXPECT_EQ(game->getScore(), 0);
    EXPECT_EQ(game->getEnemyBKilled(), 5) << "the last stage's kills stay until the next stage";
    EXPECT_EQ(game->getEnemyRemain(), 3);
}

TEST_F(GameManagerTest, AddersAccumulate) {
    GameManager* game = GameManager::getInstance();
    game->addScoreBy(100);
    game->addScoreBy(400);
    game->addCurrentEnemyCountBy(2);
    game->addCurrentEnemyCountBy(-1);
    game->addEnemyCKilled(1);
    game->addEnemyCKilled(1);
    EXPECT_EQ(game->getScore(), 500);
    EXPECT_EQ(game->getCurrentEnemyCount(), 1);
    EXPECT_EQ(game->getEnemyCKilled(), 2);
}

}  // namespace
