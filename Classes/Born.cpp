#include "Born.h"

#include <cstdio>
#include <vector>

#include "engine/action/ActionComposite.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/Animation.h"
#include "engine/scene/SpriteFrameCache.h"

using namespace engine;

Born* Born::createBorn() {
    Born* star = Born::create();
    if (star) star->setSpriteFrame("star1.png");
    return star;
}

bool Born::init() { return Sprite::init(); }

void Born::blast() {
    // Twice up and down, then up once more: 20 frames.
    static const int kOrder[kFrameCount] = {1, 2, 3, 4, 4, 3, 2, 1, 1, 2, 3, 4, 4, 3, 2, 1, 1, 2, 3, 4};
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    std::vector<SpriteFrame*> frames;
    for (int number : kOrder) {
        char name[32];
        std::snprintf(name, sizeof name, "star%i.png", number);
        if (SpriteFrame* frame = cache->getSpriteFrameByName(name)) frames.push_back(frame);
    }
    Animation* animation = Animation::createWithSpriteFrames(frames, kFrameSeconds, 1);
    runAction(Sequence::create(Animate::create(animation), CallFunc::create([this] {
                                   stopAllActions();
                                   removeFromParent();
                               })));
}
