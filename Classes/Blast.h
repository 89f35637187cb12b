// An explosion: the spark of a bullet's impact, the blast of a destroyed tank or base, and the
// enemy's blast that shows and awards its points. It removes itself when its animation is over.
#pragma once

#include "engine/scene/Sprite.h"

class Blast : public engine::Sprite {
public:
    /// Seconds per frame of the spark and the blast, of the enemy blast, and the enemy blast's hold.
    static constexpr float kFrameSeconds = 0.01f;
    static constexpr float kScoreFrameSeconds = 0.02f;
    static constexpr float kScoreHoldSeconds = 0.2f;

    /// An explosion showing the image file "boom0.png", not yet started.
    static Blast* createBlast();
    ENGINE_CREATE_FUNC(Blast)
    bool init() override;

    /// The impact spark: boom3 for one frame time.
    void blast();
    /// The four-frame blast, boom2 .. boom5.
    void boom();
    /// The slower blast with the score pop-up of enemy kind `kind` (0..3 for A..D); adds
    /// (kind + 1) x 100 points and counts the kill at once.
    void boomAndShowScore(int kind);

    Blast() = default;

private:
    void runAndRemove(float frameSeconds, int count, int first, float hold);
};
