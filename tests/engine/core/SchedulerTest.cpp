/*
 * Checks in which frame scheduled callbacks, per-frame updates and actions run. The SchedulerTest
 * cases step whole director frames, 60 to the second, with nodes in a scene, so pausing, stopping
 * and being outside the scene count as well. The SchedulerTiming cases drive a bare Scheduler by
 * passing frame times to update(), which lets them choose uneven frames and compare exact frame
 * numbers.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/action/ActionComposite.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/ActionInterval.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "support/SceneTest.h"

namespace engine {
namespace {

class SchedulerTest : public testing::EmptySceneTest {
protected:
    // The node is put into the scene because the handlers of a node outside it do not run.
    Node* addNode() {
        Node* node = Node::create();
        scene->addChild(node);
        return node;
    }
};

class CountingNode : public Node {
public:
    // Must be set before the first update(), which uses it unchecked; the vector has to outlive
    // the node's updates.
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
    // "second" joins the scene first but schedules its update last, so running in child order
    // would give the wrong journal.
    CountingNode* second = make("second");
    CountingNode* first = make("first");
    // Scheduled before both updates and still expected last: timers come after the per-frame
    // handlers whatever the order of the calls.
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
    // 29 frames are 0.483 s, just short of the delay; the two after them reach 0.517 s.
    runFrames(29);
    EXPECT_EQ(once, 0);
    runFrames(2);
    EXPECT_EQ(once, 1);
    runSeconds(2.f);
    EXPECT_EQ(once, 1);
    // About ten quarter-second periods in 2.54 s (each period rounds to whole frames).
    EXPECT_GE(repeated, 9);
    EXPECT_LE(repeated, 10);
    // A timer that has fired its one time is also forgotten under its name.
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
    // The total is now 10.05 s, past the first end. Had the second call restarted the delay, the
    // end would come only at 15 s.
    runSeconds(5.05f);
    EXPECT_EQ(ended, 1);
    // Runs past 15 s as well, to show that the second call left no extra timer behind.
    runSeconds(10.f);
    EXPECT_EQ(ended, 1);
}

TEST_F(SchedulerTest, ACallbackMayUnscheduleItselfAndOthers) {
    Node* node = addNode();
    int a = 0, b = 0;
    // An interval of 0 means every frame. "a" was scheduled first and so runs first; removing "b"
    // must take effect within the same frame, or b would reach 1.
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
    // Longer than what is left of both the timer and the move, so either would finish here if it
    // still ran.
    runSeconds(3.f);
    EXPECT_EQ(frames, framesAtPause);
    EXPECT_EQ(timer, 0);
    EXPECT_EQ(node->getPositionX(), xAtPause);
    Director::getInstance()->resume();
    // Together with the half second before the pause this makes 1.05 s of running time, enough to
    // end both.
    runSeconds(0.55f);
    EXPECT_EQ(timer, 1) << "the timer resumes where it stood";
    EXPECT_FLOAT_EQ(node->getPositionX(), 60.f);
}

TEST_F(SchedulerTest, HiddenNodesStillRunButNodesOutsideTheSceneDoNot) {
    Node* hidden = addNode();
    hidden->setVisible(false);
    Node* outside = Node::create();
    // With no parent to hold it, the node would go when the autorelease pool is drained; the
    // release at the end matches this.
    outside->retain();
    int hiddenTicks = 0, outsideTicks = 0;
    hidden->schedule([&](float) { ++hiddenTicks; }, 0, "tick");
    outside->schedule([&](float) { ++outsideTicks; }, 0, "tick");
    runFrames(3);
    EXPECT_EQ(hiddenTicks, 3);
    EXPECT_EQ(outsideTicks, 0);
    scene->addChild(outside);
    runFrames(2);
    // Exactly 2: the frames spent outside the scene are not made up for on entering.
    EXPECT_EQ(outsideTicks, 2);
    outside->release();
}

TEST_F(SchedulerTest, StoppingTheFrameLoopStopsEverythingAndRestartingChangesNothing) {
    Node* node = addNode();
    int frames = 0;
    node->schedule([&](float) { ++frames; }, 0, "frame");
    runFrames(2);
    // Three rounds, so that a restart that left an extra loop behind would show as more than one
    // tick in the single frame run afterwards.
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

namespace engine {
namespace {

// Frames (1 is the first) in which a timer fired, stepping a bare scheduler with the given frame times.
std::vector<int> fireFrames(float interval, float delay, const std::vector<float>& frameTimes) {
    Scheduler scheduler;
    std::vector<int> fired;
    int frame = 0;
    // The callback reads frame by reference, so it records the frame being stepped when it fires.
    scheduler.schedule([&](float) { fired.push_back(frame); }, nullptr, interval, Scheduler::REPEAT_FOREVER, delay,
                       false, "timer");
    for (float dt : frameTimes) {
        // Counted before update(), so a timer firing in the first step records 1.
        ++frame;
        scheduler.update(dt);
    }
    return fired;
}

TEST(SchedulerTiming, RepeatingTimersFireOnTheirExactFramesForAMinuteAt60And30Fps) {
    struct Case {
        const char* name;
        float interval;
        int fps;
    } cases[] = {{"2 s at 60", 2.f, 60}, {"10 s at 60", 10.f, 60}, {"2 s at 30", 2.f, 30}, {"10 s at 30", 10.f, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One minute of frames. 1/60 has no exact float value, so a timer that let the error add
        // up would slip to a neighbouring frame.
        const std::vector<int> fired = fireFrames(c.interval, 0.f, std::vector<float>(60 * c.fps, 1.f / c.fps));
        // For 2 s at 60 fps the period is 120 frames: 30 firings, at 120, 240 and so on up to
        // 3600.
        const int period = static_cast<int>(c.interval) * c.fps;
        ASSERT_EQ(fired.size(), static_cast<size_t>(60 * c.fps / period));
        for (size_t i = 0; i < fired.size(); ++i)
            EXPECT_EQ(fired[i], period * static_cast<int>(i + 1)) << "firing " << i + 1;
    }
}

TEST(SchedulerTiming, UnevenFramesKeepTheRhythmWithinAFrameAndADelayKeepsItsOvershoot) {
    // Frames alternating 10 ms and 23.33 ms (30 fps on average), and a long 100 ms hitch now and then.
    std::vector<float> frames;
    // Every 97th frame is the hitch; otherwise odd frames take 10 ms and even ones 23.33 ms, about
    // 63 s in all.
    for (int i = 0; i < 3600; ++i) frames.push_back(i % 97 == 96 ? 0.1f : i % 2 ? 0.01f : 0.07f / 3);
    // clock[n] is the time after n frames. The leading 0 lets the frame numbers, which start at 1,
    // index it directly and keeps frame - 1 valid.
    std::vector<double> clock{0.0};
    for (float dt : frames) clock.push_back(clock.back() + dt);
    const std::vector<int> fired = fireFrames(2.f, 0.5f, frames);
    ASSERT_GE(fired.size(), 20u);
    for (size_t i = 0; i < fired.size(); ++i) {
        // The due times are counted from the start and not from the last firing, 0.5, 2.5, 4.5 and
        // so on, so lateness that added up would fail.
        const double nominal = 0.5 + 2.0 * static_cast<double>(i);
        const int frame = fired[i];
        EXPECT_GE(clock[frame] + Scheduler::kTimeTolerance, nominal) << "firing " << i + 1 << " never early";
        EXPECT_LT(clock[frame - 1], nominal) << "firing " << i + 1 << " in the frame that reached its time";
    }
}

TEST(SchedulerTiming, HandlersAddedDuringAFrameStartInTheNextAndReplacingARunningOneIsSafe) {
    Scheduler scheduler;
    // Made-up addresses serve as keys only; this works as long as the scheduler never follows a
    // target pointer.
    Ref* target = reinterpret_cast<Ref*>(0x10);
    std::vector<std::string> journal;
    scheduler.scheduleUpdate(target, [&](float) {
        journal.push_back("old");
        // Replaces the running handler: the captures of this lambda must stay alive until it returns.
        scheduler.scheduleUpdate(target, [&](float) { journal.push_back("new"); }, false);
        journal.push_back("old still running");
        // So many additions would make a growing array move its contents while the outer handler
        // is still running.
        for (int i = 0; i < 300; ++i)
            scheduler.schedule([](float) {}, reinterpret_cast<Ref*>(0x100 + i), 0.f, 0, 0.f, false, "more");
    }, false);
    scheduler.update(1.f / 60);
    EXPECT_TRUE(scheduler.isUpdateScheduled(target));
    // Still scheduled after the first update: with no interval and no repeats it would have ended
    // already had it run in the frame that added it.
    EXPECT_TRUE(scheduler.isScheduled("more", reinterpret_cast<Ref*>(0x100)));
    scheduler.update(1.f / 60);
    EXPECT_EQ(journal, (std::vector<std::string>{"old", "old still running", "new"}));
    EXPECT_FALSE(scheduler.isScheduled("more", reinterpret_cast<Ref*>(0x100))) << "ran once and ended";
}

TEST_F(SchedulerTest, ASequenceHandsItsOvershootOnAndCallbacksChainWithoutAFrameLost) {
    Node* node = addNode();
    std::vector<uint64_t> frames;
    Director* director = Director::getInstance();
    // The director's count need not start at 0 here, so frames are measured from this value.
    const uint64_t start = director->getTotalFrames();
    // A chain like the stage's spawn timeline: each call back starts the next delay.
    std::function<void()> next = [&] {
        frames.push_back(director->getTotalFrames() - start);
        if (frames.size() < 5)
            node->runAction(Sequence::create(DelayTime::create(0.7f), CallFunc::create([&] { next(); })));
    };
    // The two delays, 15 and 27 frames, add up to the same 42 as a single 0.7 s delay, provided
    // the first hands its overshoot to the second.
    node->runAction(Sequence::create(DelayTime::create(0.25f), DelayTime::create(0.45f), CallFunc::create([&] { next(); })));
    // Five links of 0.7 s take 3.5 s, so 4 s leaves room for a late one to be recorded and fail
    // the comparison.
    runSeconds(4.f);
    // 0.7 s is 42 frames: frames counted from 0 in the frame the first sequence started.
    EXPECT_EQ(frames, (std::vector<uint64_t>{42, 84, 126, 168, 210}));
}

}  // namespace
}  // namespace engine
