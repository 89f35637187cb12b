// Builds one-loop frame animations from runs of numbered sprite-frame names ("%s%i.png").
#pragma once

#include <string>

namespace engine {
class Animation;
}

class AnimationHelper {
public:
    AnimationHelper() = delete;

    /// Frames name1 .. name`count`, `delay` seconds each. Missing frames are left out (the frame
    /// cache logs each once).
    static engine::Animation* createWithSpriteFrame(const std::string& name, int count, float delay);
    /// Frames name`first` .. name`first + count - 1`.
    static engine::Animation* createWithSpriteFrame(const std::string& name, int count, int first, float delay);
};
