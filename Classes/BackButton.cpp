#include "BackButton.h"

#include "MainMenuScene.h"
#include "StateSnapshot.h"
#include "engine/core/Director.h"

namespace BackButton {

Outcome outcomeFor(const std::string& sceneName) {
    if (sceneName == "MainMenuScene" || sceneName == "LoadingScene" || sceneName.empty()) return Outcome::LEAVE;
    return Outcome::MAIN_MENU;
}

Outcome press() {
    const Outcome outcome = outcomeFor(StateSnapshot::currentSceneName());
    if (outcome == Outcome::MAIN_MENU) engine::Director::getInstance()->replaceScene(MainMenuScene::createScene());
    return outcome;
}

}  // namespace BackButton
