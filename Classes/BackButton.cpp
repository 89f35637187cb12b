#include "BackButton.h"

#include <string>

#include "MainMenuScene.h"
#include "StateSnapshot.h"
#include "engine/core/Director.h"

namespace BackButton {

Outcome press() {
    const std::string scene = StateSnapshot::currentSceneName();
    if (scene == "MainMenuScene" || scene == "LoadingScene" || scene.empty()) return Outcome::LEAVE;
    engine::Director::getInstance()->replaceScene(MainMenuScene::createScene());
    return Outcome::MAIN_MENU;
}

}  // namespace BackButton
