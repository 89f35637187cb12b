/*
 * Creates the shared settings object on first request and fills it with built-in values straight
 * away, so callers see defaults until something overwrites them. The same object also swaps the
 * running scene and opens the promoted-games panel in the colour kept in UserDefault.
 */
#include "Context.h"

#include "BuildSettings.h"
#include "MoreGame.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/scene/Scene.h"
#include "engine/storage/UserDefault.h"

namespace {
Context* instance = nullptr;
}  // namespace

Context* Context::getInstance() {
    if (!instance) {
        instance = new Context();
        instance->initContext();
    }
    return instance;
}

void Context::destroyInstance() {
    if (instance) instance->release();
    instance = nullptr;
}

Context::Context() = default;

Context::~Context() { clearListGame(); }

// Also runs on each initContext(), so record pointers taken before a reset dangle afterwards.
void Context::clearListGame() {
    for (GameAds* game : listGame) delete game;
    listGame.clear();
}

void Context::initContext() {
    clearListGame();
    bannerId = FORTVALE_BANNER_ID;
    interId = FORTVALE_INTER_ID;
    adsType = 0;
    adsPosition = 0;
    analyticId = FORTVALE_ANALYTIC_ID;
    deviceId.clear();
    pushAppId = FORTVALE_PUSH_APP_ID;
    pushSenderId = FORTVALE_PUSH_SENDER_ID;
    plusPackage.clear();
    country = "UnKnow";
    ip = "0.0.0.0";
    firstMenu = true;
}

void Context::setScreen(engine::Scene* scene) {
    ENGINE_ASSERT(scene != nullptr, "Context::setScreen: no scene");
    if (scene) engine::Director::getInstance()->replaceScene(scene);
}

engine::Color4B Context::getPanelColor() {
    // Stored values other than 2, 3 and 4, including the default 1, give the yellow {241, 208,
    // 26}; alpha 200 leaves the panel slightly see-through.
    switch (engine::UserDefault::getInstance()->getIntegerForKey("BGCOLOR", 1)) {
        case 2: return {22, 215, 119, 200};
        case 3: return {209, 60, 58, 200};
        case 4: return {22, 150, 216, 200};
        default: return {241, 208, 26, 200};
    }
}

void Context::showMoreGame() {
    if (listGame.empty()) return;
    if (MoreGame* panel = MoreGame::createWithColor(getPanelColor())) panel->showMoreGame();
}
