/*
 * Shows a black screen with the current stage number and a one-item menu that leads back to the
 * main menu. The scene is a plain container; the layer's init() builds everything visible.
 */
#include "BattlePlaceholderScene.h"

#include <string>

#include "GameManager.h"
#include "MainMenuScene.h"
#include "engine/core/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"

using namespace engine;

Scene* BattlePlaceholderScene::createScene() {
    Scene* scene = Scene::create();
    // Without a layer the scene is still returned, just empty.
    if (BattlePlaceholderScene* layer = BattlePlaceholderScene::create()) scene->addChild(layer);
    return scene;
}

bool BattlePlaceholderScene::init() {
    if (!Layer::init()) return false;
    Size visible = Director::getInstance()->getVisibleSize();
    // Order -1 keeps the backdrop behind the title and the menu, which are added at the default
    // order.
    addChild(LayerColor::create(Color4B(0, 0, 0, 255), visible.width, visible.height), -1);

    Label* title = Label::createWithSystemFont(
        "Stage " + std::to_string(GameManager::getInstance()->getLevel()) + ": the battle is not built yet",
        "Verdana-Bold", 20);
    title->setAnchorPoint(Vec2(0.5f, 0.5f));
    title->setPosition(visible.width / 2, visible.height * 0.6f);
    addChild(title);

    // These are static settings, so they come before the item is created.
    MenuItemFont::setFontName("Verdana-Bold");
    MenuItemFont::setFontSize(20);
    MenuItemFont* back = MenuItemFont::create(
        "Back", [](Ref*) { Director::getInstance()->replaceScene(MainMenuScene::createScene()); });
    back->setPosition(visible.width / 2, visible.height * 0.35f);
    Menu* menu = Menu::create(back);
    // With the menu at the origin, the item's position counts from the layer's corner: (400, 168)
    // for a visible size of 800 x 480.
    menu->setPosition(0, 0);
    addChild(menu);
    return true;
}
