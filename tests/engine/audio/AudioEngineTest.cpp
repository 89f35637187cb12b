/*
 * Checks that the audio engine plays sounds by content rather than extension, reports a bad file
 * once, and stays quiet when no output device opens. The tests share one engine singleton, so the
 * fixture shuts it down before and after each of them and writes fresh sound files into a
 * temporary folder. A test then normally calls init(), plays names that resolve through the search
 * path, and judges the result by the returned id, where 0 means nothing was played, and by the
 * captured log. The log is cleared last in the set-up because several tests count its messages
 * exactly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "support/TempFolder.h"
#include "engine/audio/AudioEngine.h"

namespace engine {
namespace {

using testing::TempFolderTest;

// Real MP3 data made with sox and lame, under the names the game uses: "protect.np3" is MP3 data
// with an extension that says nothing.
class AudioEngineTest : public TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        // A fatal assertion in the base set-up returns only from that function, so it has to be
        // checked again here before the folder is used.
        ASSERT_FALSE(HasFatalFailure());
        std::string sounds = path("sounds");
        std::filesystem::create_directories(sounds);
        // The steps are chained with &&, so a missing sox or lame gives a non-zero status and the
        // assertion below stops the test. The tone lasts two seconds.
        std::string command = "sox -n -r 44100 -c 1 '" + sounds + "/tone.wav' synth 2 sine 440 && lame --silent '" +
                              sounds + "/tone.wav' '" + sounds + "/shoot.mp3' && cp '" + sounds + "/shoot.mp3' '" +
                              sounds + "/protect.np3'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        // This file exists but holds one repeated byte, so it is found and can fail only at
        // decoding, unlike a missing name.
        writeFile("sounds/broken.mp3", std::string(4096, '\x5a'));
        FileUtils::getInstance()->setSearchPaths({sounds});
        AudioEngine::getInstance()->end();
        Log::clearCaptured();
    }
    void TearDown() override {
        AudioEngine::getInstance()->end();
        TempFolderTest::TearDown();
    }
    // Fetched once per test and still used after end(), which therefore has to leave the instance
    // itself alive.
    AudioEngine* audio = AudioEngine::getInstance();
};

TEST_F(AudioEngineTest, EffectsPlayWithDistinctIdsWhateverTheirExtension) {
    ASSERT_TRUE(audio->init()) << "SDL_AUDIODRIVER=dummy should give an output device";
    audio->preloadEffect("shoot.mp3");
    audio->preloadEffect("protect.np3");
    audio->preloadEffect("tone.wav");
    EXPECT_TRUE(Log::captured().empty());

    std::set<unsigned int> ids;
    for (const char* name : {"shoot.mp3", "protect.np3", "tone.wav", "shoot.mp3"}) {
        unsigned int id = audio->playEffect(name);
        EXPECT_NE(id, 0u) << name;
        ids.insert(id);
    }
    // Four ids from three files: playing shoot.mp3 a second time must give a new id.
    EXPECT_EQ(ids.size(), 4u);
    EXPECT_TRUE(Log::captured().empty());
}

TEST_F(AudioEngineTest, LoopedEffectsSoundUntilStoppedAndManyCanSoundAtOnce) {
    ASSERT_TRUE(audio->init());
    // The fourth argument runs from -1 to 1 and the fifth from 0 to 1. Sounds 0, 11, 22 and 33 get
    // 0 for the last one and must still count as playing. Looping keeps the early ones from ending
    // before they are checked.
    std::vector<unsigned int> ids;
    // More than the mixer's first channel allocation: effects are never dropped or queued.
    for (int i = 0; i < 40; ++i) ids.push_back(audio->playEffect("shoot.mp3", true, 1.0f, (i % 5 - 2) * 0.5f, 0.1f * (i % 11)));
    for (unsigned int id : ids) {
        ASSERT_NE(id, 0u);
        EXPECT_TRUE(audio->isEffectPlaying(id));
    }
    // Out-of-range and NaN arguments are clamped, not refused; pitch is ignored.
    unsigned int odd = audio->playEffect("protect.np3", true, 2.0f, -7.0f, std::nanf(""));
    EXPECT_NE(odd, 0u);
    EXPECT_TRUE(audio->isEffectPlaying(odd));

    audio->stopAllEffects();
    for (unsigned int id : ids) EXPECT_FALSE(audio->isEffectPlaying(id));
    EXPECT_FALSE(audio->isEffectPlaying(odd));
    // 0 is what a failed play returns, so asking about it must be harmless.
    EXPECT_FALSE(audio->isEffectPlaying(0));
}

TEST_F(AudioEngineTest, MissingOrUndecodableFilesAreReportedOnceAndPlayNothing) {
    ASSERT_TRUE(audio->init());
    struct Case {
        const char* name;
        const char* logged;
    };
    for (const Case& c : {Case{"missing.mp3", "missing.mp3"}, Case{"broken.mp3", "broken.mp3"}}) {
        Log::clearCaptured();
        audio->preloadEffect(c.name);
        EXPECT_EQ(audio->playEffect(c.name), 0u) << c.name;
        EXPECT_EQ(audio->playEffect(c.name), 0u) << c.name;
        // One message covers the preload and both plays: the failure is remembered, not retried
        // and logged each time.
        ASSERT_EQ(Log::captured().size(), 1u) << c.name;
        EXPECT_TRUE(Log::capturedContains(c.logged)) << c.name;
    }
    // A bad file does not spoil the good ones.
    EXPECT_NE(audio->playEffect("shoot.mp3"), 0u);
}

TEST_F(AudioEngineTest, ASoundMissingUnderOldSearchPathsIsFoundUnderNewOnes) {
    ASSERT_TRUE(audio->init());
    // The failed look-up under these paths must not be remembered once the paths change, or the
    // second play would return 0 as well.
    FileUtils::getInstance()->setSearchPaths({path("nowhere")});
    EXPECT_EQ(audio->playEffect("shoot.mp3"), 0u);
    FileUtils::getInstance()->setSearchPaths({path("sounds")});
    EXPECT_NE(audio->playEffect("shoot.mp3"), 0u);
}

TEST_F(AudioEngineTest, WithoutADeviceEverythingIsSilentAndHarmless) {
    const char* saved = std::getenv("SDL_AUDIODRIVER");
    // Copied, because setenv may invalidate the pointer that getenv returned.
    std::string savedDriver = saved ? saved : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_FALSE(audio->init());
    EXPECT_FALSE(audio->isAudioAvailable());
    EXPECT_EQ(Log::captured().size(), 1u);
    audio->preloadEffect("shoot.mp3");
    EXPECT_EQ(audio->playEffect("shoot.mp3"), 0u);
    EXPECT_EQ(audio->playEffect("missing.mp3"), 0u);
    audio->stopAllEffects();
    audio->end();
    // Playing without init() tries once on its own, and still says so only once.
    EXPECT_EQ(audio->playEffect("shoot.mp3"), 0u);
    EXPECT_EQ(audio->playEffect("shoot.mp3"), 0u);
    // The first message came from init() and the second from the attempt made by the first play
    // after end(). The plays in between, even of a missing file, add none.
    EXPECT_EQ(Log::captured().size(), 2u);

    if (saved)
        setenv("SDL_AUDIODRIVER", savedDriver.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
    // end() drops the remembered failure, so the next play tries to open a device again, now with
    // the restored driver.
    audio->end();
    EXPECT_NE(audio->playEffect("shoot.mp3"), 0u) << "a later init() with a device works again";
}

}  // namespace
}  // namespace engine
