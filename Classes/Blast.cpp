/*
 * Plays an explosion as one of three prepared actions and, for an enemy, awards its points. A
 * blast comes from the running battle's pool or is newly made; prepare() builds the actions and
 * the score child, and start() runs the one asked for. Every action ends in finish(), which clears
 * the taken mark and detaches the sprite, so the same object can be shown again.
 */
#include "Blast.h"

#include <cstdio>

#include "AnimationHelper.h"
#include "EffectPool.h"
#include "GameManager.h"
#include "engine/action/ActionComposite.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/ActionInterval.h"
#include "engine/action/Animation.h"

using namespace engine;

Blast* Blast::createBlast() {
    if (EffectPool* pool = EffectPool::running()) return pool->takeBlast();
    return makeBlast();
}

Blast* Blast::makeBlast() {
    Blast* blast = Blast::create();
    if (!blast) return nullptr;
    blast->reset();
    blast->prepare();
    return blast;
}

bool Blast::init() { return Sprite::init(); }

Blast::~Blast() {
    // Balances the retain in prepare(); the entries are null if that never ran.
    for (Action* run : runs)
        if (run) run->release();
}

void Blast::reset() {
    // The first picture is the image file, not a sheet frame; the animation replaces it at once.
    setTexture("boom0.png");
    if (points) points->setVisible(false);
}

void Blast::prepare() {
    struct Timing {
        float frameSeconds;
        int count, first;
        float hold;
    };
    // Rows follow the order of Run. The blast lasts 4 x 0.01 = 0.04 s, the scored one 4 x 0.02 +
    // 0.2 = 0.28 s.
    static const Timing kTimings[RUN_COUNT] = {
        {kFrameSeconds, 1, 3, 0.f}, {kFrameSeconds, 4, 2, 0.f}, {kScoreFrameSeconds, 4, 2, kScoreHoldSeconds}};
    for (int run = 0; run < RUN_COUNT; ++run) {
        const Timing& t = kTimings[run];
        Animation* animation = AnimationHelper::createWithSpriteFrame("boom", t.count, t.first, t.frameSeconds);
        // The callback holds a bare pointer to this blast, so the action may only run on the blast
        // that made it.
        auto end = CallFunc::create([this] { finish(); });
        Action* action = t.hold > 0.f ? Sequence::create(Animate::create(animation), DelayTime::create(t.hold), end)
                                      : Sequence::create(Animate::create(animation), end);
        // Keeps the action alive after it has ended or been stopped, so it can run again.
        action->retain();
        runs[run] = action;
    }
    points = Sprite::create();
    if (points) {
        points->setPosition(12.f, 12.f);
        points->setVisible(false);
        addChild(points);
    }
}

void Blast::start(Run run) {
    // A blast from create() alone has no actions yet; they are made at its first start.
    if (!runs[run]) prepare();
    stopAllActions();  // started twice, it starts over rather than stepping twice a frame
    runAction(runs[run]);
}

void Blast::finish() {
    taken = false;
    stopAllActions();
    if (points) points->setVisible(false);
    // Detaching comes last, as the parent may hold the final reference.
    removeFromParent();
}

void Blast::blast() { start(SPARK); }

void Blast::boom() { start(BOOM); }

void Blast::boomAndShowScore(int kind) {
    start(SCORED);
    char frame[32];
    // Kind 0 shows score1.png and earns 100 points, kind 3 shows score4.png and earns 400.
    std::snprintf(frame, sizeof frame, "score%i.png", kind + 1);
    if (points) {
        points->setSpriteFrame(frame);
        points->setVisible(true);
    }
    GameManager* game = GameManager::getInstance();
    game->addScoreBy((kind + 1) * 100);
    switch (kind) {
        case 0: game->addEnemyAKilled(1); break;
        case 1: game->addEnemyBKilled(1); break;
        case 2: game->addEnemyCKilled(1); break;
        case 3: game->addEnemyDKilled(1); break;
        default: break;  // worth its points, but no kind's kill
    }
}
