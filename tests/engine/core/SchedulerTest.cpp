#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/action/ActionInterval.h"
#include "engine/core/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "support/SceneTest.h"

namespace engine {
namespace {

class SchedulerTest : public testing::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        scene = Scene::create();
        runScene(scene);
    }
    Node* addNode() {
        Node* node = Node::create();
        scene->addChild(node);
        return node;
    }
    Scene* scene = nullptr;
};

class CountingNode : public Node {
public:
    std::vector<std::string>* journal = nullptr;
    void update(float dt) override { journal->push_back(getName()); }
};

TEST_F(SchedulerTest, PerFrameHandlersRunInTheOrderTheyWereScheduledThenTimers) {
    std::vector<std::string> journal;
    auto make = [&](const char* name) {
        auto* node = createWithInit<CountingNode>();
        node->journal = &journal;
        node->setName(name);
        scene->addChild(node);
        return node;
    };
    CountingNode* second = make("second");
    CountingNode* first = make("first");
    first->schedule([&](float) { journal.push_back("timer"); }, 0, "timer");
    first->scheduleUpdate();
    second->scheduleUpdate();
    runFrames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"first", "second", "timer"}));
}

TEST_F(SchedulerTest, OnceTimersFireAfterTheirDelayAndRepeatingOnesEveryInterval) {
    Node* node = addNode();
    int once = 0, repeated = 0;
    node->scheduleOnce([&](float) { ++once; }, 0.5f, "once");
    node->schedule([&](float) { ++repeated; }, 0.25f, "every");
    runFrames(29);
    EXPECT_EQ(once, 0);
    runFrames(2);
    EXPECT_EQ(once, 1);
    runSeconds(2.f);
    EXPECT_EQ(once, 1);
    // About ten quarter-second periods in 2.54 s (each period rounds to whole frames).
    EXPECT_GE(repeated, 9);
    EXPECT_LE(repeated, 10);
    EXPECT_FALSE(node->isScheduled("once"));
}

TEST_F(SchedulerTest, SchedulingAgainKeepsThePendingDelay) {
    // The base fortification: a second power-up at 5 s does not move the end at 10 s.
    Node* node = addNode();
    int ended = 0;
    auto end = [&](float) { ++ended; };
    node->scheduleOnce(end, 10.f, "unfortify");
    runSeconds(5.f);
    node->scheduleOnce(end, 10.f, "unfortify");
    runSeconds(5.05f);
    EXPECT_EQ(ended, 1);
    runSeconds(10.f);
    EXPECT_EQ(ended, 1);
}

TEST_F(SchedulerTest, ACallbackMayUnscheduleItselfAndOthers) {
    Node* node = addNode();
    int a = 0, b = 0;
    node->schedule([&](float) {
        ++a;
        node->unschedule("a");
        node->unschedule("b");
    }, 0, "a");
    node->schedule([&](float) { ++b; }, 0, "b");
    runFrames(3);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
}

TEST_F(SchedulerTest, PausingTheDirectorStopsHandlersTimersAndActionsUntilResumed) {
    Node* node = addNode();
    int frames = 0, timer = 0;
    node->schedule([&](float) { ++frames; }, 0, "frame");
    node->scheduleOnce([&](float) { ++timer; }, 1.f, "timer");
    node->runAction(MoveTo::create(1.f, Vec2(60, 0)));
    runSeconds(0.5f);
    Director::getInstance()->pause();
    int framesAtPause = frames;
    float xAtPause = node->getPositionX();
    runSeconds(3.f);
    EXPECT_EQ(frames, framesAtPause);
    EXPECT_EQ(timer, 0);
    EXPECT_EQ(node->getPositionX(), xAtPause);
    Director::getInstance()->resume();
    runSeconds(0.55f);
    EXPECT_EQ(timer, 1) << "the timer resumes where it stood";
    EXPECT_FLOAT_EQ(node->getPositionX(), 60.f);
}

TEST_F(SchedulerTest, HiddenNodesStillRunButNodesOutsideTheSceneDoNot) {
    Node* hidden = addNode();
    hidden->setVisible(false);
    Node* outside = Node::create();
    outside->retain();
    int hiddenTicks = 0, outsideTicks = 0;
    hidden->schedule([&](float) { ++hiddenTicks; }, 0, "tick");
    outside->schedule([&](float) { ++outsideTicks; }, 0, "tick");
    runFrames(3);
    EXPECT_EQ(hiddenTicks, 3);
    EXPECT_EQ(outsideTicks, 0);
    scene->addChild(outside);
    runFrames(2);
    EXPECT_EQ(outsideTicks, 2);
    outside->release();
}

TEST_F(SchedulerTest, StoppingTheFrameLoopStopsEverythingAndRestartingChangesNothing) {
    Node* node = addNode();
    int frames = 0;
    node->schedule([&](float) { ++frames; }, 0, "frame");
    runFrames(2);
    for (int i = 0; i < 3; ++i) {
        Director::getInstance()->stopAnimation();
        runFrames(5);
        Director::getInstance()->startAnimation();
    }
    EXPECT_EQ(frames, 2);
    runFrames(1);
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(Director::getInstance()->getRunningScene(), scene);
}

}  // namespace
}  // namespace engine
