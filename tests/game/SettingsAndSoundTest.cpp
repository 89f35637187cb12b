// Persisted settings and the sound service: the switch gates every effect, survives a restart,
// and the stored best score never goes down.
#include <gtest/gtest.h>

#include <cstdio>

#include "SoundManager.h"
#include "StageManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/storage/UserDefault.h"
#include "support/GameTest.h"

namespace {

using engine::UserDefault;
using SettingsTest = engine::testing::GameTest;

const char* const kAllEffects[] = {EFFECT_SHOOT,      EFFECT_BUZZ_BRICK, EFFECT_BUZZ_STEEL, EFFECT_BUZZ_BOSS,
                                   EFFECT_BUZZ_ENEMY, EFFECT_SHOW_BONUS, EFFECT_PAUSE,      EFFECT_SOUNDON,
                                   EFFECT_SOUNDOFF,   EFFECT_GAMEOVER,   EFFECT_CLICK,      EFFECT_START,
                                   EFFECT_EAT_BONUS,  EFFECT_PROTECT};

TEST_F(SettingsTest, ANewInstallationReadsEveryDefault) {
    EXPECT_TRUE(StageManager::GetSoundPlay());
    EXPECT_TRUE(SoundManager::getSoundPlay());
    EXPECT_EQ(StageManager::getListGame(), "");
    EXPECT_FALSE(UserDefault::getInstance()->hasKey("sound"));
}

TEST_F(SettingsTest, SoundOffDropsEveryEffectAndSoundOnPlaysThem) {
    SoundManager::setSoundPlay(false);
    for (const char* effect : kAllEffects) EXPECT_EQ(SoundManager::playEffect(effect), 0u) << effect;

    SoundManager::setSoundPlay(true);
    if (!engine::AudioEngine::getInstance()->init()) GTEST_SKIP() << "no audio driver on this machine";
    for (const char* effect : kAllEffects) EXPECT_NE(SoundManager::playEffect(effect), 0u) << effect;
    engine::AudioEngine::getInstance()->stopAllEffects();
}

TEST_F(SettingsTest, TurningSoundOffDoesNotCutAnEffectAlreadySounding) {
    if (!engine::AudioEngine::getInstance()->init()) GTEST_SKIP() << "no audio driver on this machine";
    unsigned int id = SoundManager::playEffect(EFFECT_GAMEOVER);
    ASSERT_NE(id, 0u);
    SoundManager::setSoundPlay(false);
    EXPECT_TRUE(engine::AudioEngine::getInstance()->isEffectPlaying(id));
    EXPECT_EQ(SoundManager::playEffect(EFFECT_CLICK), 0u);
    engine::AudioEngine::getInstance()->stopAllEffects();
}

TEST_F(SettingsTest, TheSoundSwitchSurvivesARestart) {
    SoundManager::setSoundPlay(false);
    UserDefault::destroyInstance();  // the next read loads the file again, as a new run would
    EXPECT_FALSE(SoundManager::getSoundPlay());
    EXPECT_EQ(SoundManager::playEffect(EFFECT_SHOOT), 0u);
}

TEST_F(SettingsTest, StoredBestKeepsTheLargerOfStoredAndRunning) {
    struct Case {
        const char* name;
        bool stored;
        int storedBest;
        int score;
        int running;
        int expectedBest;
    };
    const Case cases[] = {
        {"new installation", false, 0, 1200, 20000, 20000},
        {"running beats stored", true, 21000, 25000, 25000, 25000},
        {"earlier run was better", true, 31000, 500, 20000, 31000},
        {"equal", true, 20000, 20000, 20000, 20000},
    };
    for (const Case& c : cases) {
        UserDefault::getInstance()->setIntegerForKey("best", c.storedBest);
        if (!c.stored) {
            std::remove(UserDefault::getInstance()->getFilePath().c_str());
            UserDefault::destroyInstance();
        }
        StageManager::storeScores(c.score, c.running);
        UserDefault::destroyInstance();
        EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("score", -1), c.score) << c.name;
        EXPECT_EQ(UserDefault::getInstance()->getIntegerForKey("best", -1), c.expectedBest) << c.name;
    }
}

TEST_F(SettingsTest, SoundTableNamesTheShippedFiles) {
    EXPECT_STREQ(EFFECT_PROTECT, "protect.np3");
    EXPECT_STREQ(EFFECT_START, "startgame.mp3");
    EXPECT_STREQ(EFFECT_SOUNDON, "sndon.mp3");
    EXPECT_STREQ(EFFECT_SOUNDOFF, "sndoff.mp3");
    for (const char* effect : kAllEffects)
        EXPECT_TRUE(engine::FileUtils::getInstance()->isFileExist(effect)) << effect << " is not among the assets";
}

}  // namespace
