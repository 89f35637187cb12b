/*
 * Shows the spawn star by running one retained action over a fixed order of frames. A star comes
 * from the running battle's pool or is newly made, and blast() starts it. The action's last step
 * clears the taken mark and removes the star from its parent, which leaves it ready for another
 * use.
 */
#include "Born.h"

#include <cstdio>
#include <vector>

#include "EffectPool.h"
#include "engine/action/ActionComposite.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/Animation.h"
#include "engine/scene/SpriteFrameCache.h"

using namespace engine;

Born* Born::createBorn() {
    if (EffectPool* pool = EffectPool::running()) return pool->takeStar();
    return makeBorn();
}

Born* Born::makeBorn() {
    Born* star = Born::create();
    if (!star) return nullptr;
    star->reset();
    // Twice up and down, then up once more: 20 frames.
    static const int kOrder[kFrameCount] = {1, 2, 3, 4, 4, 3, 2, 1, 1, 2, 3, 4, 4, 3, 2, 1, 1, 2, 3, 4};
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    std::vector<SpriteFrame*> frames;
    for (int number : kOrder) {
        char name[32];
        std::snprintf(name, sizeof name, "star%i.png", number);
        // A missing picture shortens the star: without star4.png, used five times, 15 frames
        // remain and it lasts 0.75 s.
        if (SpriteFrame* frame = cache->getSpriteFrameByName(name)) frames.push_back(frame);
    }
    Animation* animation = Animation::createWithSpriteFrames(frames, kFrameSeconds, 1);
    // The star is captured without a retain: it retains the action, so a retain back would keep
    // both alive for good.
    star->run = Sequence::create(Animate::create(animation), CallFunc::create([star] {
                                     star->setTaken(false);
                                     star->stopAllActions();
                                     star->removeFromParent();
                                 }));
    star->run->retain();
    return star;
}

bool Born::init() { return Sprite::init(); }

Born::~Born() {
    if (run) run->release();
}

void Born::reset() { setSpriteFrame("star1.png"); }

void Born::blast() {
    // A star from create() alone has no action, so nothing starts.
    if (!run) return;
    stopAllActions();  // started twice, it starts over rather than stepping twice a frame
    runAction(run);
}
