/*
 * Runs actions on nodes of an empty running scene and checks where they stand after a given
 * stretch of simulated time. A test builds an action, hands it to runAction and then steps the
 * director with runSeconds or runFrames, at 60 frames a second. Timed checks leave a few frames of
 * slack, since an action need not reach its end on the exact frame.
 */
#include <gtest/gtest.h>

#include "engine/action/ActionComposite.h"
#include "engine/action/ActionEase.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/ActionInterval.h"
#include "engine/action/Animation.h"
#include "engine/core/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/Texture2D.h"
#include "support/SceneTest.h"

namespace engine {
namespace {

using ActionTest = testing::EmptySceneTest;

TEST_F(ActionTest, MoveToArrivesWhenItsDurationIsOverAndStopsThere) {
    Node* node = Node::create();
    scene->addChild(node);
    node->setPosition(0, -240);
    node->runAction(MoveTo::create(2.f, Vec2(400, 240)));
    // Half way from -240 to 240 is 0. The node moves 240 units a second, or 4 a frame, so the
    // tolerance of 5 allows for being one frame off.
    runSeconds(1.f);
    EXPECT_NEAR(node->getPositionY(), 0.f, 5.f);
    runSeconds(1.05f);
    EXPECT_EQ(node->getPosition(), Vec2(400, 240));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, ADelayedCallBackRunsOnceAtItsTime) {
    int calls = 0;
    uint64_t frameOfCall = 0;
    scene->runAction(Sequence::create(DelayTime::create(3.f), CallFunc::create([&] {
        ++calls;
        frameOfCall = Director::getInstance()->getTotalFrames();
    })));
    // Read before any frame has run, so the difference is the delay in frames: 3 s at 60 a second
    // is 180.
    uint64_t start = Director::getInstance()->getTotalFrames();
    runSeconds(5.f);
    EXPECT_EQ(calls, 1);
    EXPECT_NEAR(static_cast<double>(frameOfCall - start), 180.0, 1.0);
}

TEST_F(ActionTest, ACallBackMayRemoveItsOwnTargetMidSequence) {
    Node* effect = Node::create();
    scene->addChild(effect);
    bool after = false;
    effect->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([effect] {
        // The parent may hold the last reference apart from the running action, yet the effect is
        // used again on the next line. The target must therefore stay alive until the callback
        // returns.
        effect->removeFromParent();
        effect->stopAllActions();
    }), CallFunc::create([&] { after = true; })));
    runSeconds(0.5f);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_FALSE(after) << "the rest of a stopped sequence never runs";
}

TEST_F(ActionTest, EasedScaleStartsAndEndsWhereItShould) {
    Node* panel = Node::create();
    scene->addChild(panel);
    panel->setScale(0);
    panel->runAction(EaseIn::create(ScaleTo::create(0.2f, 1.f), 2.f));
    runSeconds(0.1f);
    EXPECT_LT(panel->getScale(), 0.5f) << "eased in: slower than linear at half time";
    runSeconds(0.15f);
    EXPECT_FLOAT_EQ(panel->getScale(), 1.f);

    // The scale now falls from 1 to 0, so being faster than linear again means reading below 0.5
    // at half time.
    panel->runAction(EaseOut::create(ScaleTo::create(0.2f, 0.f), 2.f));
    runSeconds(0.1f);
    EXPECT_LT(panel->getScale(), 0.5f) << "eased out: faster than linear at half time";
    runSeconds(0.15f);
    EXPECT_FLOAT_EQ(panel->getScale(), 0.f);
}

TEST_F(ActionTest, AnimateShowsEachFrameForItsDelayAndEndsOnTheLast) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 64, 16, 32, SDL_PIXELFORMAT_RGBA32);
    Texture2D* texture = Texture2D::createWithSurface(surface, "strip");
    std::vector<SpriteFrame*> frames;
    for (int i = 0; i < 4; ++i) frames.push_back(SpriteFrame::create(texture, Rect(i * 16.f, 0, 16, 16)));
    Sprite* sprite = Sprite::createWithSpriteFrame(frames[0]);
    scene->addChild(sprite);
    // The spawn star's order: 1,2,3,4,4,3,2,1 ... 20 frames of 0.05 s.
    std::vector<SpriteFrame*> sequence;
    for (int loop = 0; loop < 3; ++loop)
        for (int i : {0, 1, 2, 3, 3, 2, 1, 0}) sequence.push_back(frames[static_cast<size_t>(i)]);
    // Three rounds of eight make 24 entries, cut to 20. The last one kept is index 19, the fourth
    // of its round, which is frames[3], as checked at the end.
    sequence.resize(20);
    sprite->runAction(Animate::create(Animation::createWithSpriteFrames(sequence, 0.05f)));
    // Four frames are about 0.067 s, between the changes at 0.05 and 0.1 s.
    runFrames(4);  // 0.05 s in: the second frame
    EXPECT_TRUE(sprite->isFrameDisplayed(frames[1]));
    // The whole animation lasts 20 times 0.05 s, so this passes its end and shows that the first
    // frame is not restored.
    runSeconds(1.f);
    EXPECT_TRUE(sprite->isFrameDisplayed(frames[3])) << "ends on the last frame of the list";
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, RepeatForeverNeverEnds) {
    Node* node = Node::create();
    scene->addChild(node);
    int calls = 0;
    node->runAction(RepeatForever::create(Sequence::create(DelayTime::create(0.5f), CallFunc::create([&] { ++calls; }))));
    runSeconds(2.55f);
    // 2.55 s holds five periods of 0.5 s. Four calls are accepted too, as each round may run over
    // by part of a frame.
    EXPECT_GE(calls, 4);
    EXPECT_LE(calls, 5);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

}  // namespace
}  // namespace engine
