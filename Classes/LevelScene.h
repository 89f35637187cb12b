// The stage selection: a grey screen that announces "Stage: %d". At the start of a game it offers
// the choice of stage (next/back wrap around all stages, "Play Now" starts); between stages it
// starts the next stage by itself after 3 s.
#pragma once

#include "engine/scene/Layer.h"

namespace engine {
class Label;
class Scene;
}  // namespace engine

class LevelScene : public engine::Layer {
public:
    static constexpr int kMenuTag = 100;
    /// Seconds before a stage starts by itself when no choice is offered.
    static constexpr float kAutoStartDelay = 3.f;

    /// A new scene holding one stage selection layer.
    static engine::Scene* createScene();
    ENGINE_CREATE_FUNC(LevelScene)

    bool init() override;
    /// Builds the chooser: "Play Now", next, back and the tank icon.
    void chooseLevel();
    /// Plays the start sound and fades through white (2 s) into the battle of the current stage.
    void gotoNextLevel();

    engine::Label* getStageLabel() const { return stageLabel; }

private:
    void stepLevel(int delta);
    void refreshStageLabel();

    engine::Label* stageLabel = nullptr;  // a child
};
