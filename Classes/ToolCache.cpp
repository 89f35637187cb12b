/*
 * Keeps one item of each kind hidden in a sprite batch and reuses them for the whole stage.
 * createFunTool stores the point and starts a delay; when that runs out, createTool picks an item
 * and places it at the point stored by then. isPlayerCollidingWithRect hides a touched item again,
 * which leaves it ready for a later pick.
 */
#include "ToolCache.h"

#include <algorithm>
#include <cstdlib>

#include "PlayerEntity.h"
#include "Tool.h"
#include "engine/action/ActionComposite.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"

using namespace engine;

namespace {
// createTool's random index counts in this order, so reordering it changes which items a given
// random sequence shows.
const ToolKind kOrder[] = {TOOL_TANK, TOOL_SPADE, TOOL_MINE, TOOL_PROTECT, TOOL_TIMER, TOOL_START};
}

bool ToolCache::init() {
    if (!Sprite::init()) return false;
    // Every stage draws the same random sequence (the enemy spawner, built just before, also seeds).
    srand48(0);
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName("props-start.png");
    if (!frame) {
        ENGINE_LOG_ERROR("ToolCache: the sprite sheet has no \"props-start.png\"; no power-ups this stage");
        return false;
    }
    batch = SpriteBatchNode::createWithTexture(frame->getTexture(), kBatchCapacity);
    addChild(batch);
    for (ToolKind kind : kOrder) {
        Tool* tool = Tool::createTool(kind);
        if (!tool) return false;
        tool->setVisible(false);
        batch->addChild(tool);
        // This reference is separate from the batch's, so the pointers in tools stay valid until
        // the destructor releases them.
        tool->retain();
        tools.push_back(tool);
    }
    for (int i = 0; i < kShowDelaysMade; ++i) showDelays.push_back(makeShowDelay());
    return true;
}

ToolCache::~ToolCache() {
    for (Tool* tool : tools) tool->release();
}

void ToolCache::createFunTool(const Vec2& point) {
    toolPosition = point;
    auto idle = std::find_if(showDelays.begin(), showDelays.end(), [](const auto& delay) { return !delay->isWaiting(); });
    // With both delays waiting, a third is added and kept for reuse. insert returns a fresh
    // iterator, as growing the vector invalidates the old one.
    if (idle == showDelays.end()) idle = showDelays.insert(showDelays.end(), makeShowDelay());
    (*idle)->startOn(this);
}

std::unique_ptr<DelayedCall> ToolCache::makeShowDelay() {
    return std::make_unique<DelayedCall>(kShowDelay, [this] { createTool(); });
}

void ToolCache::createTool() {
    if (tools.empty()) return;
    const double r = static_cast<double>(lrand48()) / 2147483648.0;
    // lrand48 gives 0 to 2^31 - 1, so r stays below 1 and the index within 0..5: a draw of
    // 1073741824 gives r = 0.5, index 3, the shield.
    size_t i = static_cast<size_t>(6.0 * r);
    if (i >= tools.size()) i = tools.size() - 1;
    Tool* tool = tools[i];
    // An item already shown just moves; its lifetime keeps counting.
    tool->setVisible(true);
    tool->setPosition(toolPosition);
    tool->scheduleUpdate();
}

bool ToolCache::isPlayerCollidingWithRect(PlayerEntity* tank) {
    if (!tank || !batch) return false;
    const Rect box = tank->getBoundingBox();
    for (Node* child : batch->getChildren()) {
        if (!child->isVisible() || !child->getBoundingBox().intersectsRect(box)) continue;
        auto* tool = dynamic_cast<Tool*>(child);
        if (!tool) continue;
        tool->setVisible(false);
        tank->changeStatus(tool);
        // One item is taken per call; a second one under the tank waits for the next call.
        return true;
    }
    return false;
}
