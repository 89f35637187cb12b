/*
 * Moves its parent tank one velocity step per update; a hidden parent is skipped, and one that is
 * not an Entity is logged.
 */
#include "StandardMoveComponent.h"

#include "Entity.h"
#include "engine/base/Log.h"

using namespace engine;

bool StandardMoveComponent::init() {
    if (!Sprite::init()) return false;
    scheduleUpdate();
    return true;
}

void StandardMoveComponent::update(float) {
    Node* parent = getParent();
    if (!parent || !parent->isVisible()) return;
    Entity* tank = Entity::from(parent);
    if (!tank) {
        Log::assertFailed("node is not a Entity", "Classes/StandardMoveComponent", __LINE__);
        return;
    }
    // The step ignores the frame time, so velocity counts points per update, not per second.
    tank->updatePosition(tank->getPosition() + tank->getVelocity());
}
