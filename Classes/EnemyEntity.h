// An enemy tank: one of ten types in four kinds A to D with the type's picture, speed and hit
// points. A move component drives it straight on, turning at random when stopped; a shoot
// component fires whenever its one bullet is back and two seconds have passed. Three types carry a
// power-up; the armoured kind D takes several hits.
#pragma once

#include "Entity.h"

/// The enemy types; the kind is the value / 2, capped at 3 (A, B, C, D).
// A fixed underlying type: a stage table may name a value outside the list without undefined behaviour.
enum EnemyType : int {
    ENEMY_A1 = 0,
    ENEMY_A2,
    ENEMY_B1,
    ENEMY_B2,
    ENEMY_C1,
    ENEMY_C2,
    ENEMY_D1,
    ENEMY_D2,
    ENEMY_D3,
    ENEMY_D4,
};

class EnemyEntity : public Entity {
public:
    /// Tags of the two components among the tank's children.
    static constexpr int kMoveComponentTag = 20;
    static constexpr int kShootComponentTag = 21;
    /// Seconds a freeze lasts.
    static constexpr float kFreezeSeconds = 5.f;
    /// The key under which the end of a freeze is scheduled on the tank.
    static const char* const kInitActionKey;

    ENGINE_CREATE_FUNC(EnemyEntity)
    /// A visible tank of `type` with its two components; a type outside 0..9 gets neither values,
    /// picture nor components.
    static EnemyEntity* createWithType(EnemyType type);
    bool init() override;

    bool isEnemy() const override { return true; }
    /// A random heading, each of the four (the current one included) with chance 1/4.
    void changeDirection() override;
    /// Turns about: 0 <-> 180, 90 <-> 270.
    void changeDirectionWithInteract() override;

    /// Freezes the tank for kFreezeSeconds: its components stop; it can still be shot.
    void PassAction();
    /// The end of a freeze: the components run again.
    void initAction(float dt);
    /// One player hit: an armoured tank loses a step of armour, any other is destroyed (a carrier
    /// leaves a power-up).
    void gotHit();
    /// Destroyed: one enemy less on the field, hidden, and the explosion that scores the kind.
    void die();

    EnemyType getEnemyType() const { return enemyType; }
    /// The kind index 0..3 (A..D) of `type`.
    static int kindOf(EnemyType type);
    /// The kind index of the tank's current type.
    int getKind() const { return kindOf(enemyType); }

    EnemyEntity() = default;

private:
    void setArmour(EnemyType type, int lifeLeft, const char* frame);

    EnemyType enemyType = ENEMY_A1;
};
