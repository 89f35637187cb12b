#include "Blast.h"

#include <cstdio>

#include "AnimationHelper.h"
#include "GameManager.h"
#include "engine/action/ActionComposite.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/ActionInterval.h"
#include "engine/action/Animation.h"

using namespace engine;

Blast* Blast::createBlast() {
    Blast* blast = Blast::create();
    // The first picture is the image file, not a sheet frame; the animation replaces it at once.
    if (blast) blast->setTexture("boom0.png");
    return blast;
}

bool Blast::init() { return Sprite::init(); }

void Blast::runAndRemove(float frameSeconds, int count, int first, float hold) {
    Animation* animation = AnimationHelper::createWithSpriteFrame("boom", count, first, frameSeconds);
    auto finish = CallFunc::create([this] {
        stopAllActions();
        removeFromParent();
    });
    if (hold > 0.f) runAction(Sequence::create(Animate::create(animation), DelayTime::create(hold), finish));
    else runAction(Sequence::create(Animate::create(animation), finish));
}

void Blast::blast() { runAndRemove(kFrameSeconds, 1, 3, 0.f); }

void Blast::boom() { runAndRemove(kFrameSeconds, 4, 2, 0.f); }

void Blast::boomAndShowScore(int kind) {
    runAndRemove(kScoreFrameSeconds, 4, 2, kScoreHoldSeconds);
    char frame[32];
    std::snprintf(frame, sizeof frame, "score%i.png", kind + 1);
    Sprite* points = Sprite::createWithSpriteFrameName(frame);
    if (points) {
        points->setPosition(12.f, 12.f);
        addChild(points);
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
