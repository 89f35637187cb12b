// A power-up item on the battlefield: one of six kinds, shown where a carrier was destroyed, taken
// by the player's tank on touch, gone when the shared lifetime counter passes ten seconds.
#pragma once

#include "engine/scene/Sprite.h"

/// The power-up kinds; the player's tank applies them.
enum ToolKind : int {
    TOOL_START = 0,  // the tank goes up one grade
    TOOL_TIMER,      // every enemy on the field freezes
    TOOL_TANK,       // one more life
    TOOL_MINE,       // every enemy on the field is destroyed
    TOOL_PROTECT,    // a shield
    TOOL_SPADE,      // the base is fortified
};

class Tool : public engine::Sprite {
public:
    /// Seconds; an item goes once the shared counter exceeds this.
    static constexpr float kLifetime = 10.f;

    ENGINE_CREATE_FUNC(Tool)
    /// A hidden item of `kind` with the kind's picture; nullptr for a kind outside 0..5.
    static Tool* createTool(ToolKind kind);
    /// The picture of `kind`, or nullptr.
    static const char* frameNameFor(ToolKind kind);

    /// Counts the shared lifetime while the item is shown; hides the item and resets the counter
    /// once it passes kLifetime.
    void update(float dt) override;

    ToolKind getKind() const { return kind; }

    /// The one lifetime counter of the process, seconds, shared by every shown item and every stage
    /// (so two items on the field age it twice as fast).
    static float getTotal();
    static void setTotal(float seconds);

    Tool() = default;

private:
    ToolKind kind = TOOL_START;
};
