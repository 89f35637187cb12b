/*
 * Drives a button with simulated touches in a running scene and checks the touch events it
 * reports, in order, and the image it shows. The fixture writes plain coloured images, so one
 * pixel tells which look is drawn, and attaches a recorder that collects event names as strings.
 * Events are reported while the touch call runs and can be checked at once, but a changed look
 * needs a runFrames call before its pixel is read. Tests that detach the button hold their own
 * reference to it in the meantime.
 */
#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TextureCache.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "support/SceneTest.h"
#include "UiTestSupport.h"

namespace engine::ui {
namespace {

using Events = std::vector<std::string>;

const Color4B kRed{255, 0, 0, 255};
const Color4B kGreen{0, 255, 0, 255};
const Color4B kBlue{0, 0, 255, 255};
const Color4B kBlack{0, 0, 0, 255};

// A 40 x 20 button centred at (400, 240): red normally, green pressed, blue disabled.
class ButtonTest : public engine::testing::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        // A fatal failure in the base set-up only returns from that function, so it has to be
        // checked here before going on. The check after the images are written does the same for
        // the helper calls.
        ASSERT_FALSE(HasFatalFailure());
        testing::writeSolidPng(path("img/normal.png"), 40, 20, kRed);
        testing::writeSolidPng(path("img/pressed.png"), 40, 20, kGreen);
        testing::writeSolidPng(path("img/disabled.png"), 40, 20, kBlue);
        ASSERT_FALSE(HasFatalFailure());
        FileUtils::getInstance()->addSearchPath(path("img"), true);
        scene = Scene::create();
        button = Button::create("normal.png", "pressed.png", "disabled.png");
        button->setPosition(Vec2(400, 240));
        scene->addChild(button);
        recorder.attach(button);
        runScene(scene);
    }

    void TearDown() override {
        // The images lived in this test's folder; drop them so that later tests load afresh.
        TextureCache::getInstance()->removeAllTextures();
        SceneTest::TearDown();
    }

    Scene* scene = nullptr;
    // Plain pointers that own nothing: once added, the button is kept alive by its parent. A test
    // that takes it out of the scene and still needs it must retain it first.
    Button* button = nullptr;
    testing::EventRecorder recorder;
};

TEST_F(ButtonTest, TakesTheNormalImageSizeAndIsCentredOnItsPosition) {
    EXPECT_EQ(button->getContentSize(), Size(40, 20));
    // The size comes from the 40 x 20 image, and the centred position gives a box from (380, 230)
    // to (420, 250). The two pixels below lie one unit inside its lower left corner and two units
    // left of its edge.
    EXPECT_EQ(button->getBoundingBox(), Rect(380, 230, 40, 20));
    EXPECT_EQ(host().readDesignPixel(Vec2(381, 231)), kRed);
    EXPECT_EQ(host().readDesignPixel(Vec2(378, 240)), kBlack);
}

TEST_F(ButtonTest, AClickReportsBeganThenEndedAndShowsThePressedImageMeanwhile) {
    touchDown(Vec2(400, 240));
    runFrames(1);
    EXPECT_TRUE(button->isHighlighted());
    EXPECT_EQ(button->getShownRenderer(), button->getRendererClicked());
    EXPECT_EQ(host().readDesignPixel(Vec2(400, 240)), kGreen);
    // The finger moves but stays within the button's box, so the release still counts as a click
    // and reports ENDED.
    touchMove(Vec2(405, 242));
    touchUp(Vec2(405, 242));
    runFrames(1);
    EXPECT_EQ(recorder.events, (Events{"BEGAN", "MOVED", "ENDED"}));
    EXPECT_EQ(recorder.lastSender, button);
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_EQ(host().readDesignPixel(Vec2(400, 240)), kRed);
}

TEST_F(ButtonTest, DraggingOffShowsTheNormalImageAndReleasingOutsideCancels) {
    touchDown(Vec2(400, 240));
    // The point (400, 300) is 50 above the button's top edge at 250. The pressed look goes away
    // during the drag, before the finger lifts.
    touchMove(Vec2(400, 300));
    runFrames(1);
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_EQ(host().readDesignPixel(Vec2(400, 240)), kRed);
    touchUp(Vec2(400, 300));
    EXPECT_EQ(recorder.events, (Events{"BEGAN", "MOVED", "CANCELED"}));
}

TEST_F(ButtonTest, ReleaseDecidesByWhereTheFingerLifts) {
    struct Case {
        const char* name;
        std::vector<Vec2> moves;
        Vec2 release;
        Events expected;
    };
    // The first case has no move event, so the button has to test the release point itself and
    // can't rely on the last move. In the last case (420, 250) is the exact upper right corner of
    // the box, which counts as inside.
    const Case cases[] = {
        {"released outside without a move", {}, Vec2(500, 240), {"BEGAN", "CANCELED"}},
        {"out and back in", {Vec2(400, 300), Vec2(419, 249)}, Vec2(419, 249), {"BEGAN", "MOVED", "MOVED", "ENDED"}},
        {"on the very edge", {}, Vec2(420, 250), {"BEGAN", "ENDED"}},
    };
    for (const Case& c : cases) {
        // All cases share one button and recorder, so the list is emptied to compare each case
        // with its own events only.
        recorder.events.clear();
        touchDown(Vec2(400, 240));
        for (const Vec2& move : c.moves) touchMove(move);
        touchUp(c.release);
        EXPECT_EQ(recorder.events, c.expected) << c.name;
    }
}

TEST_F(ButtonTest, ACancelledTouchReportsCanceled) {
    touchDown(Vec2(400, 240));
    Director::getInstance()->cancelAllTouches();
    EXPECT_EQ(recorder.events, (Events{"BEGAN", "CANCELED"}));
    EXPECT_FALSE(button->isHighlighted());
}

TEST_F(ButtonTest, SwallowsTheTouchesItTakesOnlyWhileSwallowingIsOn) {
    int below = 0;
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&below](Touch*, Event*) {
        ++below;
        return true;
    };
    // Fixed positive priority: asked after every scene-graph listener.
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    // The button is asked first and swallows the touch, so the counter stays at 0. With swallowing
    // off, the last tap reaches both, and the button still reports its own events.
    tap(Vec2(400, 240));
    EXPECT_EQ(below, 0);
    tap(Vec2(100, 100));  // outside the button: not taken, so not swallowed
    EXPECT_EQ(below, 1);
    button->setSwallowTouches(false);
    tap(Vec2(400, 240));
    EXPECT_EQ(below, 2);
    EXPECT_EQ(recorder.events, (Events{"BEGAN", "ENDED", "BEGAN", "ENDED"}));
}

TEST_F(ButtonTest, TakesNoTouchWhileDisabledHiddenOrTouchDisabled) {
    button->setEnabled(false);
    runFrames(1);
    EXPECT_EQ(host().readDesignPixel(Vec2(400, 240)), kBlue);
    tap(Vec2(400, 240));
    // Each obstacle is lifted before the next one is set, so every tap is refused for a single
    // reason. The final tap shows that the button works again once all are lifted.
    button->setEnabled(true);
    button->setVisible(false);
    tap(Vec2(400, 240));
    button->setVisible(true);
    button->setTouchEnabled(false);
    tap(Vec2(400, 240));
    EXPECT_TRUE(recorder.events.empty());
    button->setTouchEnabled(true);
    tap(Vec2(400, 240));
    EXPECT_EQ(recorder.events, (Events{"BEGAN", "ENDED"}));
}

TEST_F(ButtonTest, ListensOnlyWhileInTheRunningSceneAndAgainAfterReentering) {
    // The scene holds the reference that keeps the button alive, so without this retain the
    // removal could free it. The matching release comes after addChild, when the scene holds it
    // again.
    button->retain();
    button->removeFromParent();
    EXPECT_FALSE(Director::getInstance()->getEventDispatcher()->hasListenersForTarget(button));
    tap(Vec2(400, 240));
    EXPECT_TRUE(recorder.events.empty());
    scene->addChild(button);
    button->release();
    tap(Vec2(400, 240));
    EXPECT_EQ(recorder.events, (Events{"BEGAN", "ENDED"}));
}

TEST_F(ButtonTest, HitTestFollowsTheButtonsWorldTransform) {
    // Scaled and moved by its parent: the touchable area moves and grows with it.
    Node* parent = Node::create();
    parent->setPosition(Vec2(100, 50));
    parent->setScale(2.f);
    button->retain();
    button->removeFromParent();
    button->setPosition(Vec2(50, 50));  // world centre (200, 150), world size 80 x 40
    parent->addChild(button);
    button->release();
    scene->addChild(parent);
    // The scaled box spans x 160 to 240 and y 130 to 170, so (239, 169) is just inside and (241,
    // 150) just outside. No frame is run after the move, so the hit test can't depend on a
    // transform left over from drawing.
    EXPECT_TRUE(button->hitTest(Vec2(239, 169)));
    EXPECT_FALSE(button->hitTest(Vec2(241, 150)));
    tap(Vec2(235, 165));
    EXPECT_EQ(recorder.events, (Events{"BEGAN", "ENDED"}));
}

TEST_F(ButtonTest, ACallbackMayRemoveTheButtonItIsCalledFor) {
    // The expected list holds each event once, so this listener takes the place of the one the
    // recorder attached in SetUp.
    button->addTouchEventListener([this](Ref* sender, Widget::TouchEventType type) {
        recorder.events.push_back(testing::eventName(type));
        if (type == Widget::TouchEventType::ENDED) static_cast<Node*>(sender)->removeFromParent();
    });
    tap(Vec2(400, 240));
    // Further frames run after the removal, so anything that still refers to the button gets a
    // chance to show. From here on the test must not use the button pointer, as its object may be
    // gone.
    runFrames(2);
    EXPECT_EQ(recorder.events, (Events{"BEGAN", "ENDED"}));
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(ButtonTest, WithoutAPressedImageThePressedLookIsTheNormalOne) {
    Button* plain = Button::create("normal.png");
    plain->setPosition(Vec2(100, 100));
    scene->addChild(plain);
    touchDown(Vec2(100, 100));
    runFrames(1);
    EXPECT_TRUE(plain->isHighlighted());
    // No renderer is made for the missing pressed image. The button still counts as highlighted,
    // and the red normal image stays on screen.
    EXPECT_EQ(plain->getRendererClicked(), nullptr);
    EXPECT_EQ(host().readDesignPixel(Vec2(100, 100)), kRed);
    touchUp(Vec2(100, 100));
}

TEST_F(ButtonTest, AMissingImageIsLoggedOnceAndTheButtonStillWorks) {
    // A name no other test asks for: the cache reports each missing name once per run.
    Log::clearCaptured();
    Button* first = Button::create("common/no_such_button.png", "pressed.png");
    Button* second = Button::create("common/no_such_button.png");
    int lines = 0;
    for (const std::string& line : Log::captured())
        if (line.find("no_such_button.png") != std::string::npos) ++lines;
    // Two buttons ask for the same missing image, but only one line may name it. Only lines with
    // that name are counted, so other log output does not matter.
    EXPECT_EQ(lines, 1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->getRendererNormal(), nullptr);
    // The pressed image exists, but the size follows the normal one, so the button has no area.
    EXPECT_EQ(first->getContentSize(), Size::ZERO);
    first->setPosition(Vec2(100, 100));
    scene->addChild(first);
    testing::EventRecorder firstEvents;
    firstEvents.attach(first);
    // A button of size zero can only be hit exactly at its position, which works because the edges
    // of the box count as inside.
    tapNode(first);
    runFrames(1);
    EXPECT_EQ(firstEvents.events, (Events{"BEGAN", "ENDED"}));
}

}  // namespace
}  // namespace engine::ui
