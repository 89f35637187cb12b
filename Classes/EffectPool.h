// The explosions and spawn stars of one battle, made with the stage and used again and again, so
// that a running stage makes no node or action for them. An effect in use is a child of the node
// that shows it; it is free again once its animation has taken it out of the tree and nobody else
// holds it. Blast::createBlast and Born::createBorn take from the running battle's pool.
#pragma once

#include <vector>

class Blast;
class Born;

class EffectPool {
public:
    /// Enough for the busiest moments of a stage; more are made (and kept) when all are in use.
    static constexpr int kBlasts = 16;
    static constexpr int kStars = 4;

    EffectPool() = default;
    EffectPool(const EffectPool&) = delete;
    EffectPool& operator=(const EffectPool&) = delete;
    ~EffectPool();

    /// Makes the effects and their animations, and makes this the running battle's pool.
    void build();
    /// Drops the effects (those still shown live on with their parents) and stops being the
    /// running pool.
    void clear();

    /// A free explosion showing "boom0.png", or a star showing "star1.png", not yet started and
    /// in no tree. Owned by the pool: a caller that keeps one retains it.
    Blast* takeBlast();
    Born* takeStar();

    /// The pool of the battle being played; nullptr outside a battle.
    static EffectPool* running();

private:
    /// A free effect of `effects`, reset, or a new one from `make`; either way marked taken.
    template <typename T>
    static T* take(std::vector<T*>& effects, T* (*make)());

    std::vector<Blast*> blasts;  // retained
    std::vector<Born*> stars;    // retained
};
