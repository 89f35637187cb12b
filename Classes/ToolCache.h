// The power-up manager of one stage: one hidden item of each of the six kinds, shown at random
// half a second after a carrier is destroyed, where it was; answers the player tank's touch check.
#pragma once

#include <memory>
#include <vector>

#include "DelayedCall.h"

#include "engine/base/Geometry.h"
#include "engine/scene/Sprite.h"

namespace engine {
class SpriteBatchNode;
}

class PlayerEntity;
class Tool;

class ToolCache : public engine::Sprite {
public:
    static constexpr float kShowDelay = 0.5f;
    static constexpr int kBatchCapacity = 29;
    /// Delays made with the stage; more are made only if more carriers fall within one delay.
    static constexpr int kShowDelaysMade = 2;

    ENGINE_CREATE_FUNC(ToolCache)
    /// Reseeds the random generator with 0 and builds the six hidden items (kinds 2, 5, 3, 4, 1, 0).
    bool init() override;
    ~ToolCache() override;

    virtual engine::SpriteBatchNode* getBatch() const { return batch; }
    virtual void setBatch(engine::SpriteBatchNode* value) { batch = value; }

    /// A carrier was destroyed at `point` (map points): an item shows there kShowDelay later. A
    /// second call within the delay moves the point for both.
    void createFunTool(const engine::Vec2& point);
    /// Shows a random item at the stored point and starts its lifetime.
    void createTool();
    /// The first shown item that `tank`'s box touches is taken (hidden, its effect applied); true
    /// when one was.
    bool isPlayerCollidingWithRect(PlayerEntity* tank);

    /// The six items in the order of kinds 2, 5, 3, 4, 1, 0 (retained).
    const std::vector<Tool*>& getTools() const { return tools; }
    const engine::Vec2& getToolPosition() const { return toolPosition; }

    ToolCache() = default;

private:
    std::unique_ptr<DelayedCall> makeShowDelay();

    engine::SpriteBatchNode* batch = nullptr;  // child
    engine::Vec2 toolPosition;
    std::vector<Tool*> tools;  // retained
    // The delays before an item shows, reused: one for each call still waiting (two carriers can
    // fall within one delay), so that showing an item makes no action.
    std::vector<std::unique_ptr<DelayedCall>> showDelays;
};
