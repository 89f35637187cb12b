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
T* EffectPool::takeFree(std::vector<T*>& effects) {
    // Over (or never shown), out of every tree and held by nobody but the pool. One taken and
    // then dropped without ending is never handed out again; the pool makes another.
    for (T* effect : effects) {
        if (!effect->isTaken() && !effect->getParent() && effect->getReferenceCount() == 1) {
            effect->setTaken(true);
            return effect;
        }
    }
    return nullptr;
}

Blast* EffectPool::takeBlast() {
    if (Blast* blast = takeFree(blasts)) {
        blast->reset();
        return blast;
    }
    Blast* blast = Blast::makeBlast();
    if (blast) {
        blast->retain();
        blast->setTaken(true);
        blasts.push_back(blast);
    }
    return blast;
}

Born* EffectPool::takeStar() {
    if (Born* star = takeFree(stars)) {
        star->reset();
        return star;
    }
    Born* star = Born::makeBorn();
    if (star) {
        star->retain();
        star->setTaken(true);
        stars.push_back(star);
    }
    return star;
}
