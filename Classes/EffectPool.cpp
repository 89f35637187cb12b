#include "EffectPool.h"

#include "Blast.h"
#include "Born.h"

namespace {
EffectPool* runningPool = nullptr;
}  // namespace

EffectPool::~EffectPool() { clear(); }

EffectPool* EffectPool::running() { return runningPool; }

void EffectPool::build() {
    clear();
    blasts.reserve(kBlasts * 2);
    stars.reserve(kStars * 2);
    for (int i = 0; i < kBlasts; ++i) {
        if (Blast* blast = Blast::makeBlast()) {
            blast->retain();
            blasts.push_back(blast);
        }
    }
    for (int i = 0; i < kStars; ++i) {
        if (Born* star = Born::makeBorn()) {
            star->retain();
            stars.push_back(star);
        }
    }
    runningPool = this;
}

void EffectPool::clear() {
    if (runningPool == this) runningPool = nullptr;
    for (Blast* blast : blasts) blast->release();
    for (Born* star : stars) star->release();
    blasts.clear();
    stars.clear();
}

template <typename T>
T* EffectPool::take(std::vector<T*>& effects, T* (*make)()) {
    // Over (or never shown), out of every tree and held by nobody but the pool. One taken and
    // then dropped without ending is never handed out again; the pool makes another.
    for (T* effect : effects) {
        if (!effect->isTaken() && !effect->getParent() && effect->getReferenceCount() == 1) {
            effect->setTaken(true);
            effect->reset();
            return effect;
        }
    }
    T* effect = make();
    if (effect) {
        effect->retain();
        effect->setTaken(true);
        effects.push_back(effect);
    }
    return effect;
}

Blast* EffectPool::takeBlast() { return take(blasts, &Blast::makeBlast); }

Born* EffectPool::takeStar() { return take(stars, &Born::makeBorn); }
