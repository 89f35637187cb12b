/*
 * Builds a scene with nodes that listen for single touches, feeds it touches and compares what was
 * heard, and in which order, with an expected journal. The listeners made by the fixture's helper
 * all append to that one journal, so its order is the order in which the dispatcher called them.
 * The claim returned from onTouchBegan decides who hears the later moves and the release. The menu
 * test goes through the same touch helpers but counts activations instead.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Director.h"
#include "engine/core/EventDispatcher.h"
#include "engine/core/EventListenerTouchOneByOne.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "support/SceneTest.h"

namespace engine {
namespace {

class TouchTest : public testing::EmptySceneTest {
protected:
    // A node with a listener that records what it hears and takes every touch.
    Node* listeningNode(const std::string& name, int z, bool swallow, bool take = true, Node* parent = nullptr) {
        Node* node = Node::create();
        (parent ? parent : scene)->addChild(node, z);
        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(swallow);
        // The callbacks copy name and take but reach the journal through this, so the listener
        // must not be called once the fixture is gone.
        listener->onTouchBegan = [=](Touch*, Event*) {
            journal.push_back(name + ".began");
            return take;
        };
        listener->onTouchMoved = [=](Touch*, Event*) { journal.push_back(name + ".moved"); };
        listener->onTouchEnded = [=](Touch*, Event*) { journal.push_back(name + ".ended"); };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
        return node;
    }
    std::vector<std::string> journal;
};

TEST_F(TouchTest, TheTopMostListenerIsAskedFirstAndASwallowingOneStopsTheTouch) {
    listeningNode("bottom", 0, false);
    listeningNode("top", 5, true);
    touchDown(Vec2(10, 10));
    touchMove(Vec2(20, 10));
    touchUp(Vec2(20, 10));
    EXPECT_EQ(journal, (std::vector<std::string>{"top.began", "top.moved", "top.ended"}));
}

TEST_F(TouchTest, NestedListenersAreAskedInReverseDrawingOrder) {
    // Drawn: under (below zero, under its parent), parent, over, overChild, then sibling (z 2).
    Node* parent = listeningNode("parent", 1, false, false);
    // The parent has z 1 and the sibling z 2, so the sibling is asked before the parent's whole
    // subtree, even before "over" with its local z of 3: z only ranks nodes under the same parent.
    listeningNode("sibling", 2, false, false);
    listeningNode("under", -1, false, false, parent);
    Node* over = listeningNode("over", 3, false, false, parent);
    listeningNode("overChild", 0, false, false, over);
    touchDown(Vec2(10, 10));
    EXPECT_EQ(journal, (std::vector<std::string>{"sibling.began", "overChild.began", "over.began", "parent.began",
                                                 "under.began"}));
}

TEST_F(TouchTest, ANonSwallowingListenerLetsTheTouchThroughAndOnlyClaimersHearTheRest) {
    listeningNode("bottom", 0, false);
    // It is asked but returns false, so the journal holds "middle.began" and no "middle.ended".
    listeningNode("middle", 1, false, /*take=*/false);
    listeningNode("top", 5, false);
    touchDown(Vec2(10, 10));
    touchUp(Vec2(10, 10));
    EXPECT_EQ(journal,
              (std::vector<std::string>{"top.began", "middle.began", "bottom.began", "top.ended", "bottom.ended"}));
}

TEST_F(TouchTest, ListenersGoWithTheirNodeAndAReplacedSceneHearsNothing) {
    Node* node = listeningNode("node", 0, false);
    node->removeFromParent();
    touchDown(Vec2(1, 1));
    touchUp(Vec2(1, 1));
    EXPECT_TRUE(journal.empty());
    listeningNode("old", 0, false);
    Director::getInstance()->replaceScene(Scene::create());
    // A frame passes between the replacement and the touch, so the touch meets the new scene.
    runFrames(1);
    touchDown(Vec2(1, 1));
    EXPECT_TRUE(journal.empty());
}

TEST_F(TouchTest, TouchesStillArriveWhileTheDirectorIsPaused) {
    listeningNode("pad", 0, false);
    Director::getInstance()->pause();
    // The touch is queued rather than delivered at once, and it is the following frame that hands
    // it out although the director is paused.
    Director::getInstance()->queueTouch(Event::TouchCode::BEGAN, 3, Vec2(5, 5));
    runFrames(1);
    Director::getInstance()->resume();
    EXPECT_EQ(journal, (std::vector<std::string>{"pad.began"}));
}

TEST_F(TouchTest, AMenuItemActivatesOnReleaseOverItOnly) {
    int taps = 0;
    auto* item = MenuItemSprite::create(Sprite::create(), Sprite::create(), [&](Ref*) { ++taps; });
    item->setContentSize(Size(100, 50));
    Menu* menu = Menu::create(item);
    // With the menu at the origin, the item's position is also its position in the scene, which
    // the touch points below rely on.
    menu->setPosition(Vec2::ZERO);
    item->setPosition(400, 240);  // covers x 350..450, y 215..265
    scene->addChild(menu);
    touchDown(Vec2(400, 240));
    EXPECT_TRUE(item->isSelected());
    EXPECT_EQ(taps, 0) << "nothing happens on touch down";
    touchUp(Vec2(400, 240));
    EXPECT_EQ(taps, 1);
    touchDown(Vec2(400, 240));
    // x 600 lies beyond the item's right edge at 450, so the item loses its selection and the
    // release there adds no tap.
    touchMove(Vec2(600, 240));
    EXPECT_FALSE(item->isSelected());
    touchUp(Vec2(600, 240));
    EXPECT_EQ(taps, 1) << "released away from the item";
    tap(Vec2(10, 10));
    EXPECT_EQ(taps, 1);
}

}  // namespace
}  // namespace engine
