#include "Tool.h"

using namespace engine;

namespace {
float total = 0.f;
const char* const kFrames[] = {"props-start.png",   "props-timer.png",   "props-tank.png",
                               "props-mine.png",    "props-protect.png", "props-spade.png"};
}  // namespace

const char* Tool::frameNameFor(ToolKind kind) {
    const int index = static_cast<int>(kind);
    return index >= 0 && index < 6 ? kFrames[index] : nullptr;
}

Tool* Tool::createTool(ToolKind kind) {
    const char* frame = frameNameFor(kind);
    if (!frame) return nullptr;
    Tool* tool = Tool::create();
    if (!tool) return nullptr;
    tool->setSpriteFrame(frame);
    tool->kind = kind;
    tool->setVisible(false);
    return tool;
}

void Tool::update(float dt) {
    // The counter is shared on purpose: whichever shown item first takes it past the lifetime
    // hides itself and starts it again from zero for the others.
    total += dt;
    if (total > kLifetime) {
        unscheduleUpdate();
        setVisible(false);
        total = 0.f;
    }
}

float Tool::getTotal() { return total; }

void Tool::setTotal(float seconds) { total = seconds; }
