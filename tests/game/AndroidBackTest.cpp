// The system Back on Android: to the main menu from every scene past it, out of the app from the
// main menu and the splash.
#include <gtest/gtest.h>

#include "AndroidBack.h"
#include "GameManager.h"
#include "LevelScene.h"
#include "MainMenuScene.h"
#include "support/GameTest.h"

namespace {

using AndroidBackTest = engine::testing::GameTest;

TEST(AndroidBackRule, LeavesFromTheMenuAndTheSplashAndReturnsToTheMenuFromEverythingElse) {
    struct Case {
        const char* scene;
        AndroidBack::Outcome expected;
    };
    const Case cases[] = {
        {"MainMenuScene", AndroidBack::Outcome::LEAVE},   {"LoadingScene", AndroidBack::Outcome::LEAVE},
        {"", AndroidBack::Outcome::LEAVE},                {"LevelScene", AndroidBack::Outcome::MAIN_MENU},
        {"GameScene", AndroidBack::Outcome::MAIN_MENU},   {"ScoreScene", AndroidBack::Outcome::MAIN_MENU},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AndroidBack::outcomeFor(c.scene), c.expected) << "scene '" << c.scene << "'";
}

TEST_F(AndroidBackTest, BackFromTheBattleReachesTheMenuAndASecondBackLeaves) {
    GameManager::getInstance()->setChooseLevel(false);
    runScene(LevelScene::createScene());
    runSeconds(3.2f);  // between stages the battle starts by itself
    ASSERT_TRUE(runUntilScene("GameScene", 2.5f));

    EXPECT_EQ(AndroidBack::press(), AndroidBack::Outcome::MAIN_MENU);
    EXPECT_TRUE(runUntilScene("MainMenuScene", 1.f));
    EXPECT_EQ(AndroidBack::press(), AndroidBack::Outcome::LEAVE);
    runFrames(2);
    EXPECT_EQ(sceneName(), "MainMenuScene") << "leaving is the host's to do; the scene stays";
}

}  // namespace
