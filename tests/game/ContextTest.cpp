// The application context: built-in values, the panel colour table and the empty-list rule.
#include <gtest/gtest.h>

#include "BuildSettings.h"
#include "Context.h"
#include "engine/storage/UserDefault.h"
#include "support/GameTest.h"

namespace {

using ContextTest = engine::testing::GameTest;

TEST_F(ContextTest, InitContextGivesTheBuiltInValuesAndFreesTheList) {
    Context* context = Context::getInstance();
    context->bannerId = "remote";
    context->country = "XX";
    context->adsType = 4;
    context->firstMenu = false;
    context->listGame.push_back(new GameAds("Game", "com.example.game", "http://127.0.0.1/icon.png", "Fun"));
    context->initContext();

    EXPECT_TRUE(context->listGame.empty());
    EXPECT_EQ(context->bannerId, FORTVALE_BANNER_ID);
    EXPECT_EQ(context->interId, FORTVALE_INTER_ID);
    EXPECT_EQ(context->analyticId, FORTVALE_ANALYTIC_ID);
    EXPECT_EQ(context->pushAppId, FORTVALE_PUSH_APP_ID);
    EXPECT_EQ(context->pushAppId.size(), 36u);
    EXPECT_EQ(context->pushSenderId, FORTVALE_PUSH_SENDER_ID);
    EXPECT_EQ(context->adsType, 0);
    EXPECT_EQ(context->adsPosition, 0);
    EXPECT_EQ(context->deviceId, "");
    EXPECT_EQ(context->plusPackage, "");
    EXPECT_EQ(context->country, "UnKnow");
    EXPECT_EQ(context->ip, "0.0.0.0");
    EXPECT_TRUE(context->firstMenu);
}

TEST_F(ContextTest, PanelColourFollowsTheStoredSetting) {
    struct Case {
        int stored;  // 0: never written
        engine::Color4B colour;
    };
    const Case cases[] = {{0, {241, 208, 26, 200}}, {1, {241, 208, 26, 200}}, {2, {22, 215, 119, 200}},
                          {3, {209, 60, 58, 200}},  {4, {22, 150, 216, 200}}, {7, {241, 208, 26, 200}},
                          {-3, {241, 208, 26, 200}}};
    for (const Case& c : cases) {
        if (c.stored) engine::UserDefault::getInstance()->setIntegerForKey("BGCOLOR", c.stored);
        engine::Color4B got = Context::getPanelColor();
        EXPECT_TRUE(got == c.colour) << "BGCOLOR " << c.stored << ": got (" << int(got.r) << "," << int(got.g) << ","
                                     << int(got.b) << "," << int(got.a) << ")";
    }
}

TEST_F(ContextTest, ShowMoreGameWithNoGamesDoesNothing) {
    Context::getInstance()->showMoreGame();
    EXPECT_FALSE(engine::Log::capturedContains("More-games panel"));
}

TEST_F(ContextTest, IconFileNameIsTheLastPathPart) {
    struct Case {
        const char* icon;
        const char* name;
    };
    const Case cases[] = {{"http://127.0.0.1/a/b/icon1.png", "icon1.png"},
                          {"c:\\icons\\icon2.png", "icon2.png"},
                          {"mixed/dir\\icon3.png", "icon3.png"},
                          {"plain.png", "plain.png"},
                          {"http://127.0.0.1/dir/", ""}};
    for (const Case& c : cases) EXPECT_EQ(GameAds("n", "p", c.icon, "d").getNameIcon(), c.name) << c.icon;
}

}  // namespace
