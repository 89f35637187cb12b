// The battle's effects come from its pools: once each kind has been shown, showing more makes no
// allocation (every malloc counted; operator new only under the address sanitizer).
#include <gtest/gtest.h>

#include <set>

#include "Blast.h"
#include "Born.h"
#include "EffectPool.h"
#include "GameScene.h"
#include "PlayerEntity.h"
#include "engine/tilemap/TMXTiledMap.h"
#include "support/AllocationCounter.h"
#include "support/BattleTest.h"
#include "support/CombatTest.h"

using namespace engine;
using namespace battle::testing;

namespace {

class EffectPoolTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        writeStage(1, openField());
        ASSERT_NE(startStage(1), nullptr);
    }

    // Starts one of each effect: the spark, the blast, the scored blast, a star, four fragments.
    void showEffects(int round, std::set<Node*>& seen) {
        Blast* spark = Blast::createBlast();
        Blast* blast = Blast::createBlast();
        Blast* scored = Blast::createBlast();
        Born* star = Born::createBorn();
        for (Node* effect : std::initializer_list<Node*>{spark, blast, scored, star}) {
            effect->setPosition(100.f + 16.f * static_cast<float>(round), 200.f);
            map()->addChild(effect, 2);
            seen.insert(effect);
        }
        spark->blast();
        blast->boom();
        scored->boomAndShowScore(round % 4);
        star->blast();
        for (int quarter = 0; quarter < 4; ++quarter) scene()->addFragment(Vec2(5, 7), quarter);
        for (int quarter = 0; quarter < 4; ++quarter) scene()->removeFragment(7 * 104 + 5 * 4 + quarter);
    }
};

TEST_F(EffectPoolTest, ExplosionsStarsAndFragmentsAreUsedAgainWithoutAllocating) {
    std::set<Node*> seen;
    showEffects(0, seen);
    runSeconds(1.1f);  // every effect over, and out of the tree
    long made = 0;
    for (int round = 1; round <= 8; ++round) {
        long before = bench::allocationCount();
        showEffects(round, seen);
        made += bench::allocationCount() - before;
        runSeconds(1.1f);
    }
    EXPECT_EQ(made, 0) << (bench::countsEveryMalloc() ? "mallocs" : "operator new calls") << " while showing effects";
    // Each round took the explosions and the star the round before had given back.
    EXPECT_EQ(seen.size(), 4u);
}

// No enemies on the field: nothing ends the tank while the shields come and go.
class ShieldTest : public CombatTest {
protected:
    void SetUp() override {
        CombatTest::SetUp();
        ASSERT_NE(startField(openField()), nullptr);
    }
};

TEST_F(ShieldTest, AShieldAfterTheFirstOfItsLengthAllocatesNothing) {
    PlayerEntity* player = scene()->getDefaultPlayer();
    ASSERT_NE(player, nullptr);
    for (float seconds : {GameScene::kEntryShieldSeconds, PlayerEntity::kPowerUpShieldSeconds}) {
        player->showArmor(seconds);
        runSeconds(seconds + 0.1f);
    }
    long made = 0;
    for (int round = 0; round < 3; ++round) {
        for (float seconds : {GameScene::kEntryShieldSeconds, PlayerEntity::kPowerUpShieldSeconds}) {
            long before = bench::allocationCount();
            player->showArmor(seconds);
            made += bench::allocationCount() - before;
            EXPECT_EQ(player->getMode(), 1);
            runSeconds(seconds + 0.1f);
            EXPECT_EQ(player->getMode(), 0) << "the shield of " << seconds << " s ended";
        }
    }
    EXPECT_EQ(made, 0) << (bench::countsEveryMalloc() ? "mallocs" : "operator new calls") << " while showing shields";
}

}  // namespace
