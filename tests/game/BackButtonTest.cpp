// Back on every host: to the main menu from every scene past it, out of the game from the main
// menu and the splash.
#include <gtest/gtest.h>

#include "BackButton.h"
#include "GameManager.h"
#include "LevelScene.h"
#include "MainMenuScene.h"
#include "support/GameTest.h"

namespace {

using BackButtonTest = engine::testing::GameTest;

TEST(BackButtonRule, LeavesFromTheMenuAndTheSplashAndReturnsToTheMenuFromEverythingElse) {
    struct Case {
        const char* scene;
        BackButton::Outcome expected;
    };
    const Case cases[] = {
        {"MainMenuScene", BackButton::Outcome::LEAVE},   {"LoadingScene", BackButton::Outcome::LEAVE},
        {"", BackButton::Outcome::LEAVE},                {"LevelScene", BackButton::Outcome::MAIN_MENU},
        {"GameScene", BackButton::Outcome::MAIN_MENU},   {"ScoreScene", BackButton::Outcome::MAIN_MENU},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BackButton::outcomeFor(c.scene), c.expected) << "scene '" << c.scene << "'";
}

TEST_F(BackButtonTest, BackFromTheBattleReachesTheMenuAndASecondBackLeaves) {
    GameManager::getInstance()->setChooseLevel(false);
    runScene(LevelScene::createScene());
    runSeconds(3.2f);  // between stages the battle starts by itself
    ASSERT_TRUE(runUntilScene("GameScene", 2.5f));

    EXPECT_EQ(BackButton::press(), BackButton::Outcome::MAIN_MENU);
    EXPECT_TRUE(runUntilScene("MainMenuScene", 1.f));
    EXPECT_EQ(BackButton::press(), BackButton::Outcome::LEAVE);
    runFrames(2);
    EXPECT_EQ(sceneName(), "MainMenuScene") << "leaving is the host's to do; the scene stays";
}

}  // namespace
