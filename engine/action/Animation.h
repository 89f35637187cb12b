// Frame animations: a list of sprite frames shown one after another on a sprite.
#pragma once

#include <vector>

#include "engine/action/Action.h"

namespace engine {

class SpriteFrame;

/// The frames (retained) and how long each is shown, in seconds; `loops` times over.
class Animation : public Ref {
public:
    static Animation* createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                                             unsigned int loops = 1);
    bool init(const std::vector<SpriteFrame*>& frames, float delayPerUnit, unsigned int loops);
    ~Animation() override;

    const std::vector<SpriteFrame*>& getFrames() const { return _frames; }
    float getDelayPerUnit() const { return _delayPerUnit; }
    unsigned int getLoops() const { return _loops; }
    float getDuration() const { return _delayPerUnit * static_cast<float>(_frames.size()) * static_cast<float>(_loops); }

private:
    std::vector<SpriteFrame*> _frames;
    float _delayPerUnit = 0.f;
    unsigned int _loops = 1;
};

/// Plays an animation on a sprite: frame i shows from i x delay on; the last frame stays at the end.
class Animate : public ActionInterval {
public:
    static Animate* create(Animation* animation);
    bool init(Animation* animation);
    ~Animate() override;

    void startWithTarget(Node* target) override;
    void update(float t) override;
    Animation* getAnimation() const { return _animation; }

private:
    Animation* _animation = nullptr;
    int _shownIndex = -1;
};

}  // namespace engine
