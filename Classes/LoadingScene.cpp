#include "LoadingScene.h"

#include <cstdio>

#include "Context.h"
#include "MainMenuScene.h"
#include "NativeUtils.h"
#include "Settings.h"
#include "SoundManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"

using namespace engine;

Scene* LoadingScene::scene() {
    LoadingScene* layer = LoadingScene::create();
    if (!layer) return nullptr;
    Scene* scene = Scene::create();
    scene->addChild(layer);
    return scene;
}

bool LoadingScene::init() {
    if (!Layer::init()) return false;
    Context* context = Context::getInstance();
    context->initContext();

    if (!SpriteFrameCache::getInstance()->addSpriteFramesWithFile("tank_quillon.plist"))
        ENGINE_LOG_ERROR("Sprite sheet tank_quillon.plist did not load; sprites will be blank");

    Director* director = Director::getInstance();
    Size visible = director->getVisibleSize();
    Vec2 origin = director->getVisibleOrigin();
    Sprite* splash = Sprite::create("quillon-splash.jpg");
    splash->setAnchorPoint(Vec2(0.5f, 0.5f));
    splash->setPosition(origin.x + visible.width / 2, origin.y + visible.height / 2);
    addChild(splash);

    pendingIcons.clear();
    context->deviceId = NativeUtils::getDeviceId();
    reloadSound();

    // Removes itself on its first run, so it runs once, in the first frame the scene is shown.
    schedule(
        [this](float) {
            unschedule("firstFrame");
            startConfigurationChain();
        },
        0.f, "firstFrame");
    return true;
}

void LoadingScene::reloadSound() {
    static const char* const effects[] = {
        EFFECT_BUZZ_BOSS, EFFECT_BUZZ_BRICK,  EFFECT_BUZZ_ENEMY, EFFECT_BUZZ_STEEL, EFFECT_GAMEOVER,
        EFFECT_EAT_BONUS, EFFECT_PAUSE,       EFFECT_SOUNDOFF,   EFFECT_SOUNDON,    EFFECT_SHOOT,
        EFFECT_SHOW_BONUS, EFFECT_START,      EFFECT_PROTECT,    EFFECT_CLICK,
    };
    AudioEngine* audio = AudioEngine::getInstance();
    for (const char* effect : effects) audio->preloadEffect(effect);
}

void LoadingScene::startConfigurationChain() {
    char params[512];
    std::snprintf(params, sizeof params, "lib=1&p=%s&v=%d&di=%s&dt=%d", Settings::getPackageId().c_str(), 1,
                  Context::getInstance()->deviceId.c_str(), 1);
    requestParams = params;
    goToGame();
}

void LoadingScene::goToGame() {
    if (handedOver) return;
    handedOver = true;
    Context* context = Context::getInstance();
    NativeUtils::initTracker(context->analyticId);
    NativeUtils::initOneSignal(context->pushAppId, context->pushSenderId, context->country, context->ip);
    NativeUtils::initAd(context->bannerId, context->interId, context->adsType);
    context->setScreen(MainMenuScene::createScene());
}
