// The player's tank: four grades with their picture and speeds, lanes 16 points apart that a turn
// snaps onto, a shield, the effects of the power-ups, and losing a grade or a life when hit.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "DelayedCall.h"
#include "Entity.h"

class Tool;

/// The player's grade.
// A fixed underlying type: a grade read from outside may hold any int without undefined behaviour.
enum PlayerType : int { PLAYER_TYPE_1 = 0, PLAYER_TYPE_2, PLAYER_TYPE_3, PLAYER_TYPE_4 };

class PlayerEntity : public Entity {
public:
    /// The power-up kinds, by value (the power-up manager's kinds use the same numbers).
    static constexpr int kToolStart = 0;
    static constexpr int kToolTimer = 1;
    static constexpr int kToolTank = 2;
    static constexpr int kToolMine = 3;
    static constexpr int kToolProtect = 4;
    static constexpr int kToolSpade = 5;
    /// Seconds of the shield a power-up gives.
    static constexpr float kPowerUpShieldSeconds = 10.f;

    ENGINE_CREATE_FUNC(PlayerEntity)
    /// A tank of grade `type` (auto-released); nullptr when no battle scene with a map is running.
    static PlayerEntity* createPlayer(PlayerType type);

    bool init() override;
    /// Turns; a new heading first snaps the coordinate across it onto a 16-point lane.
    void setRotation(float degrees) override;
    /// Takes power-ups and looks for enemy bullets; runs once the first shield has ended.
    void update(float dt) override;

    virtual int getMode() const { return mode; }
    virtual void setMode(int value) { mode = value; }

    PlayerType getPlayerType() const { return playerType; }
    /// Switches picture and speeds for one of the four grades; ends the shield's protection.
    void setPlayerType(PlayerType type);
    /// Applies the power-up the tank drove over.
    void changeStatus(Tool* tool);
    /// Applies a power-up by its kind (kTool*); other kinds do nothing.
    void applyPowerUp(int kind);
    /// Shows the shield for `seconds`; an earlier pending end is not cancelled.
    void showArmor(float seconds);
    void hideArmor();
    /// A hit by an enemy bullet while unshielded.
    void gotHit();

    /// The shield sprite, nullptr until the first shield (a child of the tank).
    engine::Sprite* getArmor() const { return armor; }

    /// Lane snapping of a coordinate across a new heading: y uses threshold 8, x threshold 7.
    static float snapY(float y);
    static float snapX(float x);

    PlayerEntity() = default;
    ~PlayerEntity() override;

private:
    void prepareArmor();

    int mode = 0;
    PlayerType playerType = PLAYER_TYPE_1;
    engine::Sprite* armor = nullptr;  // child of the tank
    engine::Action* shimmer = nullptr;  // retained until the first shield runs it
    // The shield's pending ends by duration, each reused once over: a shield costs no allocation
    // after the first of its duration (a second one while the first still waits gets its own).
    std::vector<std::pair<float, std::unique_ptr<DelayedCall>>> armorEnds;
};
