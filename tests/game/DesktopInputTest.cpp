// The desktop program's input: the timed-input parser (good and malformed lines), the command
// line, and keys turned into touches on the battle controls.
#include <gtest/gtest.h>

#include <vector>

#include "DesktopOptions.h"
#include "InputScript.h"
#include "KeyboardControls.h"
#include "engine/base/Log.h"
#include "support/TempFolder.h"

namespace {

using engine::Event;
using engine::Log;
using engine::Vec2;
using Kind = InputEvent::Kind;

class InputScriptTest : public engine::testing::TempFolderTest {};

TEST_F(InputScriptTest, ReadsEveryEventKind) {
    InputScript script = InputScript::parse(
        "# a comment line\n"
        "\n"
        "10 down 3 94 134   # finger 3 on the pad\n"
        "12 move 3 134.5 94\n"
        "20 up 3 134.5 94\n"
        "5 tap 400 240\n"
        "30 key down Left\n"
        "31 key up Left\n",
        "input.txt");
    const std::vector<InputEvent>& events = script.getEvents();
    ASSERT_EQ(events.size(), 7u);
    EXPECT_EQ(script.getSkippedLines(), 0);

    struct Expected {
        unsigned long long frame;
        Kind kind;
        int id;
        Vec2 point;
        const char* key;
    };
    const Expected expected[] = {
        {5, Kind::DOWN, InputScript::kTapTouchId, {400, 240}, ""},
        {6, Kind::UP, InputScript::kTapTouchId, {400, 240}, ""},
        {10, Kind::DOWN, 3, {94, 134}, ""},
        {12, Kind::MOVE, 3, {134.5f, 94}, ""},
        {20, Kind::UP, 3, {134.5f, 94}, ""},
        {30, Kind::KEY_DOWN, 0, {0, 0}, "Left"},
        {31, Kind::KEY_UP, 0, {0, 0}, "Left"},
    };
    for (size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE("event " + std::to_string(i));
        EXPECT_EQ(events[i].frame, expected[i].frame);
        EXPECT_EQ(events[i].kind, expected[i].kind);
        EXPECT_EQ(events[i].id, expected[i].id);
        EXPECT_EQ(events[i].point, expected[i].point);
        EXPECT_EQ(events[i].key, expected[i].key);
    }
    ASSERT_EQ(script.eventsForFrame(12).size(), 1u);
    EXPECT_EQ(script.eventsForFrame(12)[0].kind, Kind::MOVE);
    EXPECT_TRUE(script.eventsForFrame(11).empty());
}

TEST_F(InputScriptTest, MalformedLinesAreReportedWithTheirNumberAndSkipped) {
    struct Case {
        const char* line;
        const char* reason;
    };
    const Case cases[] = {
        {"abc down 1 2 3", "is not a frame number"},
        {"0 tap 1 2", "is not a frame number"},
        {"-4 tap 1 2", "is not a frame number"},
        {"7", "no event after the frame"},
        {"7 jump 1 2", "unknown event 'jump'"},
        {"7 down 1 2", "'down' needs ID X Y"},
        {"7 down x 2 3", "'down' needs ID X Y"},
        {"7 move 1 2 y", "'move' needs ID X Y"},
        {"7 up 1 2 3 4", "'up' needs ID X Y"},
        {"7 down 1 nan 3", "'down' needs ID X Y"},
        {"7 tap 400", "'tap' needs X Y"},
        {"7 key press Left", "'key' needs down NAME or up NAME"},
        {"7 key down", "'key' needs down NAME or up NAME"},
        {"7 key down NoSuchKey", "'NoSuchKey' is not a key name"},
    };
    for (const Case& c : cases) {
        Log::clearCaptured();
        std::string text = std::string("1 tap 10 10\n") + c.line + "\n3 key down Space\n";
        InputScript script = InputScript::parse(text, "script.txt");
        EXPECT_EQ(script.getSkippedLines(), 1) << c.line;
        EXPECT_EQ(script.getEvents().size(), 3u) << c.line << ": the good lines around it still count";
        EXPECT_EQ(Log::captured().size(), 1u) << c.line;
        EXPECT_TRUE(Log::capturedContains("script.txt:2: ")) << c.line;
        EXPECT_TRUE(Log::capturedContains(c.reason)) << c.line << " should say: " << c.reason;
    }
}

TEST_F(InputScriptTest, AMissingFileIsReported) {
    InputScript script;
    EXPECT_FALSE(InputScript::load(path("absent.txt"), script));
    EXPECT_TRUE(Log::capturedContains("Cannot read the input file"));
    ASSERT_TRUE(InputScript::load(writeFile("in.txt", "2 tap 1 1\n"), script));
    EXPECT_EQ(script.getEvents().size(), 2u);
}

TEST(DesktopOptionsTest, ReadsEveryOption) {
    const char* argv[] = {"fortvale",    "--headless",   "--frames",  "600",        "--screenshot", "300:menu.png",
                          "--screenshot", "5:a:b.png",   "--state",   "42:s.json",  "--input",      "in.txt",
                          "--data-dir",   "data",        "--log",     "log.txt",    "--config-url", "http://127.0.0.1:8080/rest/config",
                          "--backup-url", "https://127.0.0.1:8443/domain.txt", "--ca-file", "ca.pem"};
    DesktopOptions options;
    std::string error;
    ASSERT_TRUE(DesktopOptions::parse(static_cast<int>(std::size(argv)), argv, options, error)) << error;
    EXPECT_TRUE(options.headless);
    EXPECT_EQ(options.frames, 600);
    ASSERT_EQ(options.screenshots.size(), 2u);
    EXPECT_EQ(options.screenshots[0].frame, 300u);
    EXPECT_EQ(options.screenshots[0].path, "menu.png");
    EXPECT_EQ(options.screenshots[1].path, "a:b.png");
    ASSERT_EQ(options.states.size(), 1u);
    EXPECT_EQ(options.states[0].frame, 42u);
    EXPECT_EQ(options.inputFile, "in.txt");
    EXPECT_EQ(options.dataDir, "data");
    EXPECT_EQ(options.logFile, "log.txt");
    EXPECT_EQ(options.configUrl, "http://127.0.0.1:8080/rest/config");
    EXPECT_EQ(options.backupUrl, "https://127.0.0.1:8443/domain.txt");
    EXPECT_EQ(options.caFile, "ca.pem");
}

TEST(DesktopOptionsTest, RefusesBadOptionsWithOneSentence) {
    const std::vector<std::vector<const char*>> bad = {
        {"fortvale", "--frames"},          {"fortvale", "--frames", "-3"},  {"fortvale", "--frames", "12x"},
        {"fortvale", "--screenshot", "x"}, {"fortvale", "--state", "0:a"}, {"fortvale", "--state", "3:"},
        {"fortvale", "--bogus"},
    };
    for (const auto& argv : bad) {
        DesktopOptions options;
        std::string error;
        EXPECT_FALSE(DesktopOptions::parse(static_cast<int>(argv.size()), argv.data(), options, error)) << argv.back();
        EXPECT_FALSE(error.empty()) << argv.back();
    }
    EXPECT_NE(DesktopOptions::usage().find("--headless"), std::string::npos);
}

struct Recorded {
    Event::TouchCode code;
    int id;
    Vec2 point;
};

class KeyboardControlsTest : public ::testing::Test {
protected:
    std::vector<Recorded> touches;
    int backs = 0;
    KeyboardControls controls{[this](Event::TouchCode code, int id, const Vec2& p) { touches.push_back({code, id, p}); },
                              {[this] { ++backs; }, nullptr}};
};

TEST_F(KeyboardControlsTest, HeldArrowsHoldThePadAndTheLastPressedSteers) {
    controls.keyDown(SDLK_LEFT);
    controls.keyDown(SDLK_LEFT, true);  // key repeat changes nothing
    controls.keyDown(SDLK_w);
    controls.keyUp(SDLK_w);
    controls.keyUp(SDLK_LEFT);
    ASSERT_EQ(touches.size(), 4u);
    const int pad = KeyboardControls::kPadTouchId;
    EXPECT_EQ(touches[0].code, Event::TouchCode::BEGAN);
    EXPECT_EQ(touches[0].point, Vec2(54, 94));
    EXPECT_EQ(touches[1].code, Event::TouchCode::MOVED);
    EXPECT_EQ(touches[1].point, Vec2(94, 134));
    EXPECT_EQ(touches[2].code, Event::TouchCode::MOVED) << "releasing W hands back to the held Left";
    EXPECT_EQ(touches[2].point, Vec2(54, 94));
    EXPECT_EQ(touches[3].code, Event::TouchCode::ENDED);
    for (const Recorded& t : touches) EXPECT_EQ(t.id, pad);
}

TEST_F(KeyboardControlsTest, ButtonsAreTapsLiftedInTheNextFrame) {
    controls.keyDown(SDLK_p);
    controls.keyDown(SDLK_m);
    controls.keyDown(SDLK_SPACE);
    controls.keyDown(SDLK_RETURN);  // the fire button is already down this frame
    ASSERT_EQ(touches.size(), 3u);
    EXPECT_EQ(touches[0].id, KeyboardControls::kPauseTouchId);
    EXPECT_EQ(touches[0].point, Vec2(92, 420));
    EXPECT_EQ(touches[1].id, KeyboardControls::kSoundTouchId);
    EXPECT_EQ(touches[1].point, Vec2(92, 320));
    EXPECT_EQ(touches[2].id, KeyboardControls::kFireTouchId);
    EXPECT_EQ(touches[2].point.y, 70);
    for (const Recorded& t : touches) EXPECT_EQ(t.code, Event::TouchCode::BEGAN);

    controls.beginFrame();
    ASSERT_EQ(touches.size(), 6u);
    for (size_t i = 3; i < 6; ++i) {
        EXPECT_EQ(touches[i].code, Event::TouchCode::ENDED);
        EXPECT_EQ(touches[i].id, touches[i - 3].id);
    }
    controls.beginFrame();
    EXPECT_EQ(touches.size(), 6u);
    controls.keyDown(SDLK_ESCAPE);
    EXPECT_EQ(backs, 1);
    for (const Recorded& t : touches) {
        EXPECT_NE(t.id, 0) << "the mouse's id";
        EXPECT_GT(t.id, 65536) << "real fingers' ids";
    }
}

}  // namespace
