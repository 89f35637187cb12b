// An explosion: the spark of a bullet's impact, the blast of a destroyed tank or base, and the
// enemy's blast that shows and awards its points. It removes itself when its animation is over;
// its three animations are made once, so an explosion can be shown again (see EffectPool).
#pragma once

#include "engine/action/Action.h"
#include "engine/scene/Sprite.h"

class Blast : public engine::Sprite {
public:
    /// Seconds per frame of the spark and the blast, of the enemy blast, and the enemy blast's hold.
    static constexpr float kFrameSeconds = 0.01f;
    static constexpr float kScoreFrameSeconds = 0.02f;
    static constexpr float kScoreHoldSeconds = 0.2f;

    /// An explosion showing the image file "boom0.png", not yet started: the running battle's
    /// (see EffectPool), or a new one outside a battle.
    static Blast* createBlast();
    /// A new explosion with its animations made, not yet started.
    static Blast* makeBlast();
    ENGINE_CREATE_FUNC(Blast)
    bool init() override;
    ~Blast() override;
    /// Back to "boom0.png", no score shown, ready to start again.
    void reset();

    /// Handed out by the pool and not yet over; EffectPool marks it, the end of its animation clears it.
    void setTaken(bool value) { taken = value; }
    bool isTaken() const { return taken; }

    /// The impact spark: boom3 for one frame time.
    void blast();
    /// The four-frame blast, boom2 .. boom5.
    void boom();
    /// The slower blast with the score pop-up of enemy kind `kind` (0..3 for A..D); adds
    /// (kind + 1) x 100 points and counts the kill at once.
    void boomAndShowScore(int kind);

    Blast() = default;

private:
    enum Run { SPARK, BOOM, SCORED, RUN_COUNT };
    void prepare();
    void start(Run run);
    void finish();

    engine::Action* runs[RUN_COUNT] = {};  // retained; each ends in finish()
    engine::Sprite* points = nullptr;      // the score pop-up, a child, hidden until shown
    bool taken = false;
};
