/*
 * Drives a vertical ListView in a running scene with simulated touches and checks where its
 * container and items come to rest. The fixture builds the scene and list afresh for each test and
 * shares them through raw pointers; containerY and itemBottom read back the outcome. A drag leaves
 * the finger down, so a test can look at the list mid-touch before lifting with touchUp. Springs,
 * inertia and timed scrolls advance as frames run, whereas item changes are checked straight after
 * the call. Later tests read pixels, or put a button or a listening row inside the list.
 */
#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TextureCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "support/SceneTest.h"
#include "UiTestSupport.h"

namespace engine::ui {
namespace {

using Events = std::vector<std::string>;

const Color4B kRed{255, 0, 0, 255};
const Color4B kBlack{0, 0, 0, 255};

// A 300 x 200 list with its lower-left corner at (100, 100) holding five red 300 x 100 items,
// 5 points apart: 520 points of items, so the container rests between y = -320 (first item at
// the top) and y = 0 (last item at the bottom). Inertia is off unless a test wants it.
class ListViewTest : public engine::testing::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so the failure has
        // to be asked for here before anything is built on a broken setup.
        ASSERT_FALSE(HasFatalFailure());
        scene = Scene::create();
        list = ListView::create();
        list->setContentSize(Size(300, 200));
        list->setPosition(Vec2(100, 100));
        list->setItemsMargin(5);
        list->setBounceEnabled(true);
        list->setInertiaScrollEnabled(false);
        for (int i = 0; i < 5; ++i) list->pushBackCustomItem(makeItem(300, 100));
        scene->addChild(list);
        runScene(scene);
    }

    void TearDown() override {
        // The images lived in this test's folder; drop them so that later tests load afresh.
        TextureCache::getInstance()->removeAllTextures();
        SceneTest::TearDown();
    }

    static Layout* makeItem(float width, float height) {
        Layout* item = Layout::create();
        item->setContentSize(Size(width, height));
        // The solid colour is what the pixel checks look for; an item without it could not be told
        // from the empty background.
        item->setBackGroundColor(kRed);
        return item;
    }

    float containerY() const { return list->getInnerContainerPosition().y; }
    /// The world y of an item's lower edge.
    float itemBottom(ssize_t index) const { return list->getItem(index)->convertToWorldSpace(Vec2::ZERO).y; }

    /// A finger that goes down at `from`, moves `dy` in `steps` moves and stays down.
    void drag(const Vec2& from, float dy, int steps = 1, bool frameBetweenMoves = false) {
        // No touchUp follows in this helper: the caller lifts the finger, at a place of its own
        // choosing.
        touchDown(from);
        for (int i = 1; i <= steps; ++i) {
            // Running a frame before each move spreads the drag over time and so gives the finger
            // a speed, which the inertia tests need. Without it all moves fall within one frame.
            if (frameBetweenMoves) runFrames(1);
            // Each position is worked out from the start and not from the last move, so rounding
            // does not add up. With dy = 60 and 3 steps the finger visits +20, +40 and +60.
            touchMove(from + Vec2(0, dy * static_cast<float>(i) / static_cast<float>(steps)));
        }
    }

    Scene* scene = nullptr;
    ListView* list = nullptr;
};

TEST_F(ListViewTest, StacksItemsTopDownWithTheMarginStartingAtTheTop) {
    EXPECT_EQ(list->getInnerContainerSize(), Size(300, 520));
    // The top end is the negative one: 200 points of list minus 520 of content.
    EXPECT_FLOAT_EQ(containerY(), -320.f);
    EXPECT_FLOAT_EQ(list->getTopEndY(), -320.f);
    // An item's world y is the list's y plus the container's y plus its place in the container.
    // Item 0 sits at 420 in there, so 100 - 320 + 420 = 200, and each later item is 105 lower: its
    // height and one margin.
    for (ssize_t i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(itemBottom(i), 200.f - 105.f * static_cast<float>(i)) << i;
    EXPECT_EQ(list->getItems().size(), 5u);
    EXPECT_EQ(list->getIndex(list->getItem(3)), 3);
}

TEST_F(ListViewTest, InsertingAndRemovingPlacesTheItemsAgain) {
    Layout* tall = makeItem(300, 150);
    list->insertCustomItem(tall, 1);
    EXPECT_EQ(list->getIndex(tall), 1);
    // Six items now: 5 x 100 + 150 = 650 points, and five margins of 5 make 675.
    EXPECT_EQ(list->getInnerContainerSize().height, 675.f);
    EXPECT_FLOAT_EQ(itemBottom(0), 200.f);
    // One margin and the item's own height below item 0: 200 - 5 - 150 = 45. Item 2 follows at 45
    // - 5 - 100 = -60.
    EXPECT_FLOAT_EQ(itemBottom(1), 45.f);
    EXPECT_FLOAT_EQ(itemBottom(2), -60.f);
    list->removeItem(0);
    EXPECT_EQ(list->getItem(0), tall);
    // With the old first item gone, the tall one hangs from the list's top edge: 300 - 150 = 150.
    EXPECT_FLOAT_EQ(itemBottom(0), 150.f);
    list->removeAllItems();
    EXPECT_TRUE(list->getItems().empty());
    EXPECT_EQ(list->getInnerContainer()->getChildrenCount(), 0u);
    // Fewer items than fit: the container is the list's height and the items hang from its top.
    list->pushBackCustomItem(makeItem(300, 50));
    EXPECT_EQ(list->getInnerContainerSize(), Size(300, 200));
    EXPECT_FLOAT_EQ(containerY(), 0.f);
    EXPECT_FLOAT_EQ(itemBottom(0), 250.f);
}

TEST_F(ListViewTest, PlacesItemsByTheirBoundingBoxWhateverTheirAnchorAndGravity) {
    list->removeAllItems();
    // A plain Node, not a widget, with its anchor in the middle. Placing it by position alone
    // would put it half its size off, so the test compares bounding boxes.
    Node* centred = Node::create();
    centred->setContentSize(Size(100, 40));
    centred->setAnchorPoint(Vec2(0.5f, 0.5f));
    list->pushBackCustomItem(centred);
    // The container is 300 x 200 here, so the top item starts at 200 - 40 = 160. Left is the
    // default side; centred gives x = (300 - 100) / 2 = 100 and right gives 300 - 100 = 200. A
    // change of gravity shows without running a frame.
    EXPECT_EQ(centred->getBoundingBox(), Rect(0, 160, 100, 40));
    list->setGravity(ListView::Gravity::CENTER_HORIZONTAL);
    EXPECT_EQ(centred->getBoundingBox(), Rect(100, 160, 100, 40));
    list->setGravity(ListView::Gravity::RIGHT);
    EXPECT_EQ(centred->getBoundingBox(), Rect(200, 160, 100, 40));
}

TEST_F(ListViewTest, RefusesBadItemsWithALogLine) {
    list->pushBackCustomItem(nullptr);
    EXPECT_TRUE(Log::capturedContains("null item"));
    // An item that already sits in the list has a parent, so adding it again must not list it
    // twice.
    list->pushBackCustomItem(list->getItem(0));
    EXPECT_TRUE(Log::capturedContains("already has a parent"));
    EXPECT_EQ(list->getItems().size(), 5u);
    Layout* late = makeItem(300, 10);
    // An index past the end is logged but the item is kept: it goes last, at index 5 behind the
    // five from SetUp. A negative index on removal, by contrast, takes nothing away.
    list->insertCustomItem(late, 99);
    EXPECT_TRUE(Log::capturedContains("index 99"));
    EXPECT_EQ(list->getIndex(late), 5);
    list->removeItem(-1);
    EXPECT_EQ(list->getItems().size(), 6u);
}

TEST_F(ListViewTest, DraggingMovesTheItemsWithTheFinger) {
    drag(Vec2(250, 150), 60, 3);
    EXPECT_TRUE(list->isDragging());
    EXPECT_FLOAT_EQ(containerY(), -260.f);
    EXPECT_FLOAT_EQ(itemBottom(0), 260.f);
    touchUp(Vec2(250, 210));
    // Inertia is off, so half a second of frames after the release must not move the container
    // from -320 + 60 = -260.
    runFrames(30);
    EXPECT_FALSE(list->isDragging());
    EXPECT_FLOAT_EQ(containerY(), -260.f);
    // A touch that begins outside the list does not scroll it.
    drag(Vec2(250, 50), 60);
    touchUp(Vec2(250, 110));
    EXPECT_FLOAT_EQ(containerY(), -260.f);
}

TEST_F(ListViewTest, PastAnEndTheListFollowsAtHalfSpeedAndSpringsBackAfterRelease) {
    struct Case {
        const char* name;
        float dy;
        float duringDrag;
        float end;
    };
    // Up to an end the finger counts in full, beyond it by half. Pulling down 100 from the top
    // gives -320 - 50 = -370. Pushing up 1000 uses 320 to reach y = 0 and halves the other 680,
    // giving 340. The second of its four moves crosses the end, so that move must be split there.
    const Case cases[] = {
        {"pulled down at the top", -100, -370, -320},
        {"pushed far past the bottom", 1000, 340, 0},
    };
    for (const Case& c : cases) {
        list->jumpToTop();
        // The start lies near the edge the finger moves away from, but inside the list, since a
        // touch that begins outside is ignored.
        drag(Vec2(250, c.dy < 0 ? 290 : 110), c.dy, 4);
        EXPECT_FLOAT_EQ(containerY(), c.duringDrag) << c.name;
        touchUp(Vec2(250, 150));
        runFrames(2);
        const float early = containerY();
        // Two frames into the spring the container must have left the dragged position without
        // having arrived, which tells a gradual return from a jump.
        EXPECT_GT(std::fabs(early - c.end), 0.f) << c.name;
        EXPECT_LT(std::fabs(early - c.end), std::fabs(c.duringDrag - c.end)) << c.name;
        runSeconds(ListView::BOUNCE_BACK_SECONDS + 0.05f);
        EXPECT_FLOAT_EQ(containerY(), c.end) << c.name;
        EXPECT_FALSE(list->isAutoScrolling()) << c.name;
        // Further frames make sure that the finished spring does not start again or drift.
        runFrames(30);
        EXPECT_FLOAT_EQ(containerY(), c.end) << c.name;
    }
}

TEST_F(ListViewTest, WithoutBounceTheContainerStopsAtTheEnds) {
    list->setBounceEnabled(false);
    // The same drags as in the bounce test, now held at -320 and 0 during the drag itself, so
    // there is nothing to spring back from after the release.
    drag(Vec2(250, 290), -100, 4);
    EXPECT_FLOAT_EQ(containerY(), -320.f);
    touchUp(Vec2(250, 190));
    drag(Vec2(250, 110), 1000, 4);
    EXPECT_FLOAT_EQ(containerY(), 0.f);
    touchUp(Vec2(250, 1110));
    runFrames(30);
    EXPECT_FLOAT_EQ(containerY(), 0.f);
}

TEST_F(ListViewTest, AReleaseWithSpeedKeepsScrollingAndSlowsToAStop) {
    list->setInertiaScrollEnabled(true);
    drag(Vec2(250, 150), 25, 5, true);  // 5 points a frame: 300 points per second
    touchUp(Vec2(250, 175));
    const float released = containerY();
    EXPECT_FLOAT_EQ(released, -295.f);
    EXPECT_TRUE(list->isAutoScrolling());
    runSeconds(3);
    EXPECT_FALSE(list->isAutoScrolling());
    const float rest = containerY();
    // The list has to coast a good way past the release point yet stop by friction before the end
    // at y = 0; reaching the end would test something else.
    EXPECT_GT(rest, released + 50.f);
    EXPECT_LT(rest, 0.f);
    runFrames(10);
    EXPECT_FLOAT_EQ(containerY(), rest);
}

TEST_F(ListViewTest, InertiaIntoAnEndStopsThereOrBouncesBack) {
    list->setInertiaScrollEnabled(true);
    for (bool bounce : {false, true}) {
        list->setBounceEnabled(bounce);
        // The first pass leaves the container at y = 0, so it is sent back to the top before each
        // drag, using a scroll of no duration.
        list->jumpToBottom();
        list->scrollToTop(0.f);
        // 150 points in 5 frames carry the container from -320 to -170, which leaves 170 points
        // for inertia to cover.
        drag(Vec2(250, 110), 150, 5, true);  // 1800 points per second toward the bottom end
        touchUp(Vec2(250, 260));
        bool pastTheEnd = false;
        for (int frame = 0; frame < 120; ++frame) {
            runFrames(1);
            // Looked at after each of the 120 frames, as an overshoot is over by the time the list
            // rests. The flag must come out true with bounce and false without it.
            if (containerY() > 0.f) pastTheEnd = true;
        }
        EXPECT_EQ(pastTheEnd, bounce);
        EXPECT_FLOAT_EQ(containerY(), 0.f) << "bounce " << bounce;
        EXPECT_FALSE(list->isAutoScrolling());
    }
}

TEST_F(ListViewTest, AFingerThatRestsBeforeLiftingLeavesTheListWhereItIs) {
    list->setInertiaScrollEnabled(true);
    drag(Vec2(250, 150), 60, 3, true);
    // A third of a second of stillness must wipe out the speed of the earlier moves, otherwise the
    // release would fling the list.
    runFrames(20);
    touchUp(Vec2(250, 210));
    runFrames(30);
    EXPECT_FLOAT_EQ(containerY(), -260.f);
}

TEST_F(ListViewTest, AddingAnItemWhileScrolledKeepsTheViewInPlace) {
    drag(Vec2(250, 150), 100);
    touchUp(Vec2(250, 250));
    const float firstItem = itemBottom(0);
    // The container grows by 105 points, at its lower end. To hold the first item still its y has
    // to drop by as much, from -220 to -325.
    list->pushBackCustomItem(makeItem(300, 100));
    EXPECT_FLOAT_EQ(itemBottom(0), firstItem);
    list->jumpToBottom();
    EXPECT_FLOAT_EQ(itemBottom(5), 100.f);
}

TEST_F(ListViewTest, ScrollToTopTakesTheGivenTime) {
    list->jumpToBottom();
    list->scrollToTop(0.5f);
    runSeconds(0.25f);
    EXPECT_LT(containerY(), 0.f);
    EXPECT_GT(containerY(), -320.f);
    // Adds up to 0.55 s, just past the requested 0.5 s, so the scroll has to be over and exactly
    // at the end.
    runSeconds(0.3f);
    EXPECT_FLOAT_EQ(containerY(), -320.f);
}

TEST_F(ListViewTest, DrawsNothingOutsideItsRectangle) {
    // Item 1 covers world y 95..195, item 2 -10..90: item 2 lies wholly below the list (y >= 100).
    runFrames(1);
    EXPECT_EQ(host().readDesignPixel(Vec2(250, 150)), kRed);
    // Item 0 ends at 200 and item 1 begins at 195, so 197 shows what lies behind the items.
    EXPECT_EQ(host().readDesignPixel(Vec2(250, 197)), kBlack);  // the margin between items 0 and 1
    EXPECT_EQ(host().readDesignPixel(Vec2(250, 50)), kBlack);
    // Item 1 reaches down to 95, so this point is on the item but below the list's edge at 100;
    // only clipping keeps it black.
    EXPECT_EQ(host().readDesignPixel(Vec2(250, 97)), kBlack);
    // Scrolled up, the first item's top leaves the list at y = 300.
    drag(Vec2(250, 150), 60);
    runFrames(1);
    // Item 0 now spans 260 to 360: 295 is on it inside the list, while 320 is on it above the
    // list's top edge.
    EXPECT_EQ(host().readDesignPixel(Vec2(250, 295)), kRed);
    EXPECT_EQ(host().readDesignPixel(Vec2(250, 320)), kBlack);
    touchUp(Vec2(250, 210));
    // The same items are drawn there once clipping is off, so it is the clip that hid them.
    list->setClippingEnabled(false);
    runFrames(1);
    EXPECT_EQ(host().readDesignPixel(Vec2(250, 320)), kRed);
}

TEST_F(ListViewTest, AListOfNoHeightShowsNoneOfItsItems) {
    // The clip is then empty, which must hide everything rather than switch clipping off.
    list->setContentSize(Size(300, 0));
    runFrames(1);
    // These two checks prove that item 0 still lies across y = 50. Without them a black pixel
    // could just mean that the item had moved away.
    EXPECT_LT(itemBottom(0), 50.f);
    EXPECT_GT(itemBottom(0) + 100.f, 50.f);
    EXPECT_EQ(host().readDesignPixel(Vec2(250, 50)), kBlack);
}

TEST_F(ListViewTest, ADragWhoseWidgetLeavesMidTouchDoesNotLockTheList) {
    Button* button = Button::create();
    button->setContentSize(Size(300, 100));
    // The button takes itself out of the tree on its first move, while the touch it claimed is
    // still going on.
    button->addTouchEventListener([](Ref* sender, Widget::TouchEventType type) {
        if (type == Widget::TouchEventType::MOVED) static_cast<Node*>(sender)->removeFromParent();
    });
    list->insertCustomItem(button, 0);
    drag(Vec2(250, 250), -40, 2);  // the button leaves on the first move; the end never reaches the list
    touchUp(Vec2(250, 210));
    EXPECT_TRUE(list->isDragging());
    const float stranded = containerY();
    EXPECT_LT(stranded, list->getTopEndY());  // left past the end: the drag never ended
    drag(Vec2(250, 150), 30);
    EXPECT_TRUE(list->isDragging());
    // The new touch starts a drag of its own from where the list was left. Moving back toward the
    // content counts in full, not by half, hence the whole 30 points.
    EXPECT_FLOAT_EQ(containerY(), stranded + 30.f);
    touchUp(Vec2(250, 180));
    EXPECT_FALSE(list->isDragging());
}

TEST_F(ListViewTest, SwitchingTouchOffMidDragEndsTheDragAndSpringsBack) {
    drag(Vec2(250, 290), -100, 2);
    // Nothing lifts the finger here, so the switch itself has to end the drag and start the spring
    // from -370. The move and the release that follow must not disturb it.
    list->setTouchEnabled(false);
    EXPECT_FALSE(list->isDragging());
    touchMove(Vec2(250, 100));
    touchUp(Vec2(250, 100));
    runSeconds(0.5f);
    EXPECT_FLOAT_EQ(containerY(), -320.f);
    // With touch still off, a fresh drag has no effect either.
    drag(Vec2(250, 150), 50);
    EXPECT_FLOAT_EQ(containerY(), -320.f);
}

// A row the way the game builds one: a colour layer with its own non-swallowing listener, taking
// touches that begin on its rectangle, inside a list item of its size.
struct Row {
    LayerColor* layer = nullptr;
    Events* log = nullptr;

    // The listener's callbacks keep the events pointer, so the vector has to outlive the touches
    // sent to the row.
    Row(Events* events, ListView* list) : log(events) {
        layer = LayerColor::create(Color4B(8, 187, 247, 255), 300, 100);
        Layout* item = Layout::create();
        item->setContentSize(layer->getContentSize());
        item->addChild(layer);
        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(false);
        // A local copy lets the callback capture the layer's pointer itself. Naming the member
        // would capture this and tie the listener to the life of the Row object.
        LayerColor* row = layer;
        listener->onTouchBegan = [row, events](Touch* touch, Event*) {
            // The touch is brought into the layer's own space, so the test still fits after the
            // list has scrolled the row. Returning false declines the touch, and no moves or end
            // follow.
            Vec2 local = row->convertToNodeSpace(touch->getLocation());
            if (!Rect(Vec2::ZERO, row->getContentSize()).containsPoint(local)) return false;
            events->push_back("row began");
            return true;
        };
        listener->onTouchMoved = [events](Touch*, Event*) { events->push_back("row moved"); };
        listener->onTouchEnded = [events](Touch*, Event*) { events->push_back("row ended"); };
        // Scene graph priority follows the drawing order: the layer is drawn over the list, so its
        // listener is asked first.
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, layer);
        list->insertCustomItem(item, 0);
    }
};

TEST_F(ListViewTest, ARowsOwnNonSwallowingListenerHearsTheTouchAndTheListStillScrolls) {
    Events events;
    Row row(&events, list);
    list->addTouchEventListener([&events](Ref*, Widget::TouchEventType type) {
        events.push_back(std::string("list ") + testing::eventName(type));
    });
    EXPECT_FLOAT_EQ(row.layer->convertToWorldSpace(Vec2::ZERO).y, 200.f);
    drag(Vec2(250, 250), 40, 2);
    touchUp(Vec2(250, 290));
    // For each touch event the row is told before the list, because the row lies on top and does
    // not swallow.
    EXPECT_EQ(events, (Events{"row began", "list BEGAN", "row moved", "list MOVED", "row moved", "list MOVED",
                              "row ended", "list ENDED"}));
    // The inserted row adds 105 points of content, which moves the top end from -320 to -425.
    EXPECT_FLOAT_EQ(containerY(), -425.f + 40.f);
    EXPECT_FLOAT_EQ(row.layer->convertToWorldSpace(Vec2::ZERO).y, 240.f);
}

TEST_F(ListViewTest, AButtonInTheListClicksOnATapAndCancelsWhenTheFingerScrolls) {
    Button* button = Button::create();
    button->setContentSize(Size(300, 100));
    testing::EventRecorder recorder;
    recorder.attach(button);
    list->insertCustomItem(button, 0);  // world rectangle (100, 200) to (400, 300)

    tap(Vec2(250, 250));
    EXPECT_EQ(recorder.events, (Events{"BEGAN", "ENDED"}));
    EXPECT_FLOAT_EQ(containerY(), -425.f);

    // The button takes the touch first and swallows it, yet the list scrolls with it.
    recorder.events.clear();
    drag(Vec2(250, 220), 30, 3);
    EXPECT_FLOAT_EQ(containerY(), -395.f);
    // The scroll takes the highlight off the button, so the release counts as a cancel. The finger
    // has not left it: the button moved up to 230..330 and the finger lifts at 250.
    EXPECT_FALSE(button->isHighlighted());
    touchUp(Vec2(250, 250));
    EXPECT_EQ(recorder.events, (Events{"BEGAN", "MOVED", "MOVED", "MOVED", "CANCELED"}));
}

TEST_F(ListViewTest, WidgetsScrolledOutOfSightTakeNoTouch) {
    Button* button = Button::create();
    button->setContentSize(Size(300, 100));
    testing::EventRecorder recorder;
    recorder.attach(button);
    list->pushBackCustomItem(button);  // the last item: below the list's bottom edge at the top
    EXPECT_LT(button->convertToWorldSpace(Vec2(0, 100)).y, 100.f);
    // The tap aims at the button's centre wherever it is, here far below the list, so it is the
    // list's rectangle that must turn it away.
    tap(button->convertToWorldSpace(Vec2(150, 50)));
    EXPECT_TRUE(recorder.events.empty());
    list->jumpToBottom();
    // The position is worked out again since the jump has moved the button into view, to world y
    // 100..200.
    tap(button->convertToWorldSpace(Vec2(150, 50)));
    EXPECT_EQ(recorder.events, (Events{"BEGAN", "ENDED"}));
}

TEST_F(ListViewTest, LeavingTheSceneMidBounceRestsAtTheEnd) {
    drag(Vec2(250, 290), -100, 2);
    touchUp(Vec2(250, 190));
    // The scene's hold on the list ends with the removal, so an extra reference keeps it alive
    // until the scene takes it back; release then balances it.
    list->retain();
    list->removeFromParent();
    // No frame has run since the release, so leaving the scene must settle the container at once
    // and not leave it at -370.
    EXPECT_FLOAT_EQ(containerY(), -320.f);
    scene->addChild(list);
    list->release();
    drag(Vec2(250, 150), 20);
    // A full 20 points from -320 show that neither the old drag nor the cut-off spring lives on.
    EXPECT_FLOAT_EQ(containerY(), -300.f);
    touchUp(Vec2(250, 170));
}

}  // namespace
}  // namespace engine::ui
