// The title screen: the logo with "Play Game" and "More Game" and two tank pictures slide up into
// the middle; the top edge shows the last score and the high score. Building it starts a new game.
#pragma once

#include "engine/scene/Layer.h"

namespace engine {
class EventListenerTouchOneByOne;
class Label;
class Scene;
}  // namespace engine

class MainMenuScene : public engine::Layer {
public:
    /// Tags of the middle container's slide (an action) and of the menu.
    static constexpr int kContainerMoveTag = 1;
    static constexpr int kMenuTag = 100;

    /// A new scene holding one main menu layer.
    static engine::Scene* createScene();
    ENGINE_CREATE_FUNC(MainMenuScene)

    bool init() override;
    /// Shows the banner, refreshes both scores from the stored values and listens to touches.
    void onEnter() override;
    void onExit() override;

    engine::Label* getHighScoreLabel() const { return highScoreLabel; }
    engine::Label* getLastScoreLabel() const { return lastScoreLabel; }
    /// The layer that holds the logo, the menu and the tank pictures.
    engine::Node* getContainer() const { return container; }

private:
    void onPlayGame();
    void onMoreGame();

    engine::Label* highScoreLabel = nullptr;  // children of this layer
    engine::Label* lastScoreLabel = nullptr;
    engine::Node* container = nullptr;
    engine::EventListenerTouchOneByOne* touchListener = nullptr;  // registered while entered
};
