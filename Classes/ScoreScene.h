// The score tally between stages: the high score, the stage just played, the score, and row by
// row the kills of each enemy kind counted up with their points. It stores the scores when built,
// then goes on to the next stage's selection or, after a game over, back to the main menu.
#pragma once

#include "engine/scene/Layer.h"

namespace engine {
class Label;
class Scene;
}  // namespace engine

class ScoreScene : public engine::Layer {
public:
    static constexpr float kStartDelay = 2.f;   // seconds before the first row counts
    static constexpr float kTickInterval = 0.2f;  // seconds per counted kill
    static constexpr float kEndDelay = 3.f;     // seconds the total (and the game-over picture) stays
    static constexpr int kGameOverTag = 50;

    static engine::Scene* createScene();
    ENGINE_CREATE_FUNC(ScoreScene)

    bool init() override;
    /// Starts counting the current row or, after the four rows, shows the total and leaves.
    void showScore();

    engine::Label* getCountLabel(int kind) const { return countLabels[kind]; }
    engine::Label* getPointsLabel(int kind) const { return pointsLabels[kind]; }
    engine::Label* getTotalLabel() const { return totalLabel; }
    int getRow() const { return row; }

private:
    void tick();
    int killsOfKind(int kind) const;
    void showGameOver();

    // Children of this layer.
    engine::Label* stageLabel = nullptr;
    engine::Label* scoreLabel = nullptr;
    engine::Label* countLabels[4] = {};
    engine::Label* pointsLabels[4] = {};
    engine::Label* totalLabel = nullptr;
    int row = 0;
    int remaining = 0;
    int total = 0;
};
