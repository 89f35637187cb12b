// Determinism: a committed recording of three stages (a cleared stage, the next one lost, a new
// game) replays to the committed per-stage state hashes, with drawing and without; and what the
// recorder writes while the bot plays replays to the same stages; held keys and gamepad buttons
// are recorded as the keys they stand for. The CI tiers run the same tests at -O0, -O2 and under
// the sanitizers.
//
// After a deliberate change to the game's behaviour, regenerate the recording and its hashes:
//   build/fortvale --demo --no-draw --seed 14 --level 0 --stages 3 --hash --data-dir EMPTY_FOLDER
//     --record tests/data/replays/three-stages.input | grep -E '^stage .* (cleared|lost) at frame'
// and write those lines, after the comment lines, into tests/data/replays/three-stages.hashes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "BuildSettings.h"
#include "GameManager.h"
#include "engine/storage/UserDefault.h"
#include "StateHash.h"
#include "engine/core/Director.h"
#include "scenarios/ReplaySession.h"

namespace {

using replay::testing::ReplaySessionTest;

const std::string kReplays = std::string(FORTVALE_TEST_DATA_DIR) + "/replays/";

std::vector<std::string> readExpected(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') lines.push_back(line);
    return lines;
}

InputScript loadScript(const std::string& path) {
    InputScript script;
    EXPECT_TRUE(InputScript::load(path, script)) << path;
    EXPECT_EQ(script.getSkippedLines(), 0);
    return script;
}

TEST(StateHashTest, IsFnv1a64OfTheBytes) {
    struct Case {
        const char* text;
        uint64_t hash;
    } cases[] = {
        {"", 0xcbf29ce484222325ull},
        {"a", 0xaf63dc4c8601ec8cull},
        {"foobar", 0x85944171f73967e8ull},
    };
    for (const Case& c : cases) EXPECT_EQ(StateHash::fnv1a64(c.text), c.hash) << "'" << c.text << "'";
    EXPECT_EQ(StateHash::toHex(0xcbf29ce484222325ull), "cbf29ce484222325");
    EXPECT_EQ(StateHash::toHex(1), "0000000000000001");
}

TEST_F(ReplaySessionTest, CommittedRecordingGivesTheCommittedHashesWithAndWithoutDrawing) {
    const std::vector<std::string> expected = readExpected(kReplays + "three-stages.hashes");
    ASSERT_EQ(expected.size(), 3u);
    for (bool drawing : {false, true}) {
        SCOPED_TRACE(drawing ? "with drawing" : "without drawing");
        freshGame();
        SessionSettings settings = quiet();
        settings.hashStages = true;
        Session session(settings, loadScript(kReplays + "three-stages.input"), {}, silent);
        engine::Director::getInstance()->setDrawingEnabled(drawing);
        play(session, 3, 200000);
        engine::Director::getInstance()->setDrawingEnabled(true);
        EXPECT_EQ(stageLines(session), expected);
    }
}

TEST_F(ReplaySessionTest, WhatTheRecorderWritesWhileTheBotPlaysReplaysToTheSameStages) {
    const std::string recording = path("bot.input");
    std::vector<std::string> played;
    {
        freshGame();  // as the replay below starts
        SessionSettings settings = quiet();
        settings.hashStages = true;
        settings.bot = true;
        settings.botSeed = 3;
        settings.botFirstLevel = 18;
        settings.recordPath = recording;
        Session session(settings, InputScript(), {}, silent);
        engine::Director::getInstance()->setDrawingEnabled(false);
        play(session, 1, 100000);
        played = stageLines(session);
        EXPECT_GT(session.getRecorder().getEventCount(), 100u);
    }
    ASSERT_EQ(played.size(), 1u);

    freshGame();
    SessionSettings settings = quiet();
    settings.hashStages = true;
    Session replay(settings, loadScript(recording), {}, silent);
    play(replay, 1, 100000);
    engine::Director::getInstance()->setDrawingEnabled(true);
    EXPECT_EQ(stageLines(replay), played);
}

TEST_F(ReplaySessionTest, HeldKeysAndGamepadsAreRecordedAsKeysAndPauseAsItsTap) {
    const std::string recording = path("keys.input");
    {
        SessionSettings settings = quiet();
        settings.recordPath = recording;
        Session session(settings, InputScript(), {}, silent);
        ASSERT_TRUE(session.start());
        auto event = [](Uint32 type, int key, int button) {
            SDL_Event e{};
            e.type = type;
            if (type == SDL_KEYDOWN || type == SDL_KEYUP) e.key.keysym.sym = key;
            e.cbutton.button = static_cast<Uint8>(button);
            return e;
        };
        session.beginFrame(1);
        session.handleEvent(event(SDL_KEYDOWN, SDLK_UP, 0));
        session.handleEvent(event(SDL_KEYDOWN, SDLK_UP, 0));  // a second down changes nothing
        session.beginFrame(2);
        session.handleEvent(event(SDL_CONTROLLERBUTTONDOWN, 0, SDL_CONTROLLER_BUTTON_A));
        session.handleEvent(event(SDL_KEYDOWN, SDLK_p, 0));
        session.beginFrame(3);
        session.handleEvent(event(SDL_CONTROLLERBUTTONUP, 0, SDL_CONTROLLER_BUTTON_A));
        session.handleEvent(event(SDL_KEYUP, SDLK_UP, 0));
    }
    const InputScript script = loadScript(recording);
    std::vector<std::string> lines;
    for (const InputEvent& e : script.getEvents()) {
        std::string what = e.kind == InputEvent::Kind::KEY_DOWN ? "key down " + e.key
                           : e.kind == InputEvent::Kind::KEY_UP ? "key up " + e.key
                           : e.kind == InputEvent::Kind::DOWN   ? "down " + std::to_string(e.id)
                           : e.kind == InputEvent::Kind::UP     ? "up " + std::to_string(e.id)
                                                                : "move";
        lines.push_back(std::to_string(e.frame) + " " + what);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"1 key down Up", "2 key down Space", "2 down 70003", "3 up 70003",
                                               "3 key up Space", "3 key up Up"}));
}

}  // namespace
