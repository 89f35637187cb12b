/*
 * Turns a run of numbered sprite-frame names into an animation that plays once; the shorter
 * overload starts the numbering at 1.
 */
#include "AnimationHelper.h"

#include <cstdio>
#include <vector>

#include "engine/action/Animation.h"
#include "engine/scene/SpriteFrameCache.h"

using namespace engine;

Animation* AnimationHelper::createWithSpriteFrame(const std::string& name, int count, float delay) {
    return createWithSpriteFrame(name, count, 1, delay);
}

Animation* AnimationHelper::createWithSpriteFrame(const std::string& name, int count, int first, float delay) {
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    std::vector<SpriteFrame*> frames;
    // With first 2 and count 4 this looks up numbers 2 to 5; a count of 0 or less adds no frame.
    for (int i = first; i < first + count; ++i) {
        char frameName[100];
        std::snprintf(frameName, sizeof frameName, "%s%i.png", name.c_str(), i);
        if (SpriteFrame* frame = cache->getSpriteFrameByName(frameName)) frames.push_back(frame);
    }
    return Animation::createWithSpriteFrames(frames, delay, 1);
}
