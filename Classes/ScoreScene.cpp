/*
 * Lays out the whole tally up front, then runs it as a chain. After a delay init() leads to
 * showScore(), which starts a repeating tick() for one row; the tick that finishes the row raises
 * `row` and calls showScore() again. When the four rows are done, showScore() writes the total and
 * picks the way out by the game-over flag. `row`, `remaining` and `total` carry the state between
 * these calls, while the kill counts are read afresh from GameManager.
 */
#include "ScoreScene.h"

#include <string>

#include "GameManager.h"
#include "LevelScene.h"
#include "MainMenuScene.h"
#include "StageManager.h"
#include "engine/action/ActionComposite.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/ActionInterval.h"
#include "engine/core/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/TransitionScene.h"

using namespace engine;

namespace {
const char* const kFont = "fonts/bahamas.ttf";
const Color4B kRed(255, 0, 0, 255);
const Color4B kOrange(255, 165, 0, 255);
const Color4B kWhite(255, 255, 255, 255);
// Indexed by enemy kind, like kEnemyIcons and the label arrays, so one index picks a whole row.
const float kRowY[4] = {240, 210, 180, 150};
const char* const kEnemyIcons[4] = {"enemyA11.png", "enemyB11.png", "enemyC11.png", "enemyD11.png"};

// The anchor sets the alignment: (1, 0) makes the text end at `position`, (0, 0) makes it start
// there, so captions and numbers of different lengths keep their gap. The returned pointer is for
// later changes; the label itself hangs on `parent`.
Label* makeLabel(Node* parent, const std::string& text, const Color4B& color, const Vec2& anchor, const Vec2& position,
                 bool systemFont = false) {
    Label* label = systemFont ? Label::createWithSystemFont(text, "ArialRoundedMTBold", 20)
                              : Label::createWithTTF(text, kFont, 20);
    label->setTextColor(color);
    label->setAnchorPoint(anchor);
    label->setPosition(position);
    parent->addChild(label);
    return label;
}

// Each row's timer has its own key, because the last tick of one row starts the timer of the next
// before it returns: "count0" ends and "count1" begins within the same call.
std::string tickKey(int row) { return "count" + std::to_string(row); }
}  // namespace

Scene* ScoreScene::createScene() {
    Scene* scene = Scene::create();
    if (ScoreScene* layer = ScoreScene::create()) scene->addChild(layer);
    return scene;
}

bool ScoreScene::init() {
    if (!Layer::init()) return false;
    row = 0;
    GameManager* game = GameManager::getInstance();
    Size visible = Director::getInstance()->getVisibleSize();
    const float W = visible.width;
    const Vec2 centre(0.5f, 0.5f);

    addChild(LayerColor::create(Color4B(0, 0, 0, 255), visible.width, visible.height), -10);
    makeLabel(this, "HI-SCORE", kRed, Vec2(1, 0), Vec2(W / 2 - 10, 400));
    int highest = game->getHighestScore();
    makeLabel(this, std::to_string(highest), kOrange, Vec2(0, 0), Vec2(W / 2 + 20, 400));
    makeLabel(this, "STAGE", kWhite, Vec2(1, 0), Vec2(W / 2, 350));
    stageLabel = makeLabel(this, std::to_string(game->getLevel()), kWhite, Vec2(0, 0), Vec2(W / 2 + 20, 350));
    makeLabel(this, "I-PLAYER", kRed, centre, Vec2(300, 300));
    scoreLabel = makeLabel(this, std::to_string(game->getScore()), kOrange, centre, Vec2(300, 270));
    for (int k = 0; k < 4; ++k) pointsLabels[k] = makeLabel(this, "0", kWhite, centre, Vec2(300, kRowY[k]));
    for (int k = 0; k < 4; ++k) makeLabel(this, "PTS", kWhite, centre, Vec2(400, kRowY[k]));
    for (int k = 0; k < 4; ++k) countLabels[k] = makeLabel(this, "0", kWhite, centre, Vec2(500, kRowY[k]), k == 3);
    for (int k = 0; k < 4; ++k) {
        Sprite* arrow = Sprite::createWithSpriteFrameName("arrow.png");
        arrow->setPosition(520, kRowY[k]);
        addChild(arrow);
    }
    for (int k = 0; k < 4; ++k) {
        Sprite* icon = Sprite::createWithSpriteFrameName(kEnemyIcons[k]);
        icon->setPosition(550, kRowY[k]);
        addChild(icon);
    }
    totalLabel = makeLabel(this, "0", kWhite, centre, Vec2(520, 100), true);
    // Hidden until showScore() reaches the row, so the rows appear one after another.
    for (int k = 0; k < 4; ++k) {
        pointsLabels[k]->setVisible(false);
        countLabels[k]->setVisible(false);
    }
    totalLabel->setVisible(false);

    // Stored now, before the counting, so that leaving during the tally keeps them.
    StageManager::storeScores(game->getScore(), highest);

    runAction(Sequence::create(DelayTime::create(kStartDelay), CallFunc::create([this] { showScore(); })));
    return true;
}

// Row 3 relies on the default branch, which answers for every kind other than 0, 1 and 2.
int ScoreScene::killsOfKind(int kind) const {
    GameManager* game = GameManager::getInstance();
    switch (kind) {
        case 0: return game->getEnemyAKilled();
        case 1: return game->getEnemyBKilled();
        case 2: return game->getEnemyCKilled();
        default: return game->getEnemyDKilled();
    }
}

void ScoreScene::showScore() {
    if (row < 4) {
        pointsLabels[row]->setVisible(true);
        countLabels[row]->setVisible(true);
        // The full count goes into `total` here, once per row, and not tick by tick; `remaining`
        // then only drives the display.
        remaining = killsOfKind(row);
        total += remaining;
        schedule([this](float) { tick(); }, kTickInterval, tickKey(row));
        return;
    }
    totalLabel->setString(std::to_string(total));
    totalLabel->setVisible(true);
    if (GameManager::getInstance()->getOver()) {
        runAction(Sequence::create(DelayTime::create(kEndDelay), CallFunc::create([this] { showGameOver(); })));
    } else {
        // The level goes up before LevelScene is created, so the new scene is built with the next
        // stage's number already in place.
        runAction(Sequence::create(DelayTime::create(kEndDelay), CallFunc::create([] {
                                       GameManager* game = GameManager::getInstance();
                                       game->setLevel(game->getLevel() + 1);
                                       Director::getInstance()->replaceScene(TransitionFade::create(
                                           2.f, LevelScene::createScene(), Color3B(255, 255, 255)));
                                   })));
    }
}

// Counts one kill of the current row. With 3 kills of kind 1, `remaining` runs 2, 1, 0, so the
// count shows 1, 2, 3 and the points 200, 400, 600.
void ScoreScene::tick() {
    const int kind = row;
    const int kills = killsOfKind(kind);
    remaining -= 1;
    if (remaining >= 0) {
        int count = kills - remaining;
        countLabels[kind]->setString(std::to_string(count));
        pointsLabels[kind]->setString(std::to_string(count * 100 * (kind + 1)));
    }
    // A row without kills gets here on its first tick with `remaining` at -1: its labels keep
    // their "0" and the row still takes one interval.
    if (remaining <= 0) {
        unschedule(tickKey(kind));
        // Must come before showScore(), which reads `row`: otherwise the same row would start
        // again and be added to the total twice.
        row += 1;
        showScore();
    }
}

// Draws the picture over the tally and waits kEndDelay a second time, so the fade to the main menu
// starts 6 seconds after the total appeared.
void ScoreScene::showGameOver() {
    Size visible = Director::getInstance()->getVisibleSize();
    Sprite* over = Sprite::createWithSpriteFrameName("over.png");
    over->setScale(0.9f);
    over->setPosition(visible.width / 2, visible.height / 2);
    addChild(over, 1, kGameOverTag);
    runAction(Sequence::create(DelayTime::create(kEndDelay), CallFunc::create([] {
                                   Director::getInstance()->replaceScene(TransitionFade::create(
                                       2.f, MainMenuScene::createScene(), Color3B(255, 255, 255)));
                               })));
}
