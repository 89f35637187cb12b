/*
 * Holds a retained list of sprite frames and turns an action's progress into the frame to show.
 * Animate takes its duration from the Animation once, at init, and then maps each progress value
 * to a frame index. The sprite is touched just when that index changes.
 */
#include "engine/action/Animation.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"

namespace engine {

Animation* Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                                             unsigned int loops) {
    return createWithInit<Animation>(frames, delayPerUnit, loops);
}

bool Animation::init(const std::vector<SpriteFrame*>& frames, float delayPerUnit, unsigned int loops) {
    // Missing frames (nullptr from the cache) are left out; the rest still play.
    for (SpriteFrame* frame : frames) {
        if (!frame) continue;
        frame->retain();
        _frames.push_back(frame);
    }
    _delayPerUnit = delayPerUnit;
    _loops = std::max(1u, loops);
    return true;
}

Animation::~Animation() {
    for (SpriteFrame* frame : _frames) frame->release();
}

Animate* Animate::create(Animation* animation) { return createWithInit<Animate>(animation); }

bool Animate::init(Animation* animation) {
    // Failing here matters because update() reads _animation without a null check.
    if (!animation) return false;
    assignRetained(_animation, animation);
    return initWithDuration(animation->getDuration());
}

Animate::~Animate() {
    if (_animation) _animation->release();
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // No real index is -1, so the first update of every run sets its frame, even if the sprite
    // still shows another picture.
    _shownIndex = -1;
}

void Animate::update(float t) {
    const auto& frames = _animation->getFrames();
    auto* sprite = dynamic_cast<Sprite*>(_target);
    if (frames.empty() || !sprite) return;
    const size_t count = frames.size();
    const size_t total = count * _animation->getLoops();
    // With 4 frames and 2 loops, t = 0.625 gives step 5, frame 1; t = 1 gives 8, capped to 7, the
    // last frame. The small addend absorbs float error just below a boundary.
    size_t step = std::min(total - 1, static_cast<size_t>(std::floor(t * static_cast<float>(total) + 1e-4f)));
    int index = static_cast<int>(step % count);
    if (index == _shownIndex) return;
    _shownIndex = index;
    sprite->setSpriteFrame(frames[static_cast<size_t>(index)]);
}

}  // namespace engine
