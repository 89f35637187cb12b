/*
 * Checks an object's life from createWithInit through retain, release and the autorelease pool's
 * drain, using a Probe that counts destructor calls.
 */
#include <gtest/gtest.h>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Ref.h"

namespace engine {
namespace {

struct Probe : Ref {
    static int destroyed;
    bool succeed = true;
    bool init(bool ok) { return ok; }
    ~Probe() override { ++destroyed; }
};
int Probe::destroyed = 0;

TEST(RefTest, CreateHandsBackAnAutoreleasedObjectThatTheDrainReleases) {
    // The counter is static and shared by the tests, so each test that reads it resets it first.
    Probe::destroyed = 0;
    Probe* probe = createWithInit<Probe>(true);
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->getReferenceCount(), 1u);
    EXPECT_TRUE(AutoreleasePool::getInstance().contains(probe));
    // The count goes 1 to 2; the drain takes it back to 1, and release() below to 0.
    probe->retain();
    AutoreleasePool::getInstance().clear();
    EXPECT_EQ(Probe::destroyed, 0) << "a retained object survives the drain";
    EXPECT_EQ(probe->getReferenceCount(), 1u);
    probe->release();
    EXPECT_EQ(Probe::destroyed, 1);
}

TEST(RefTest, CreateGivesNothingAndLeaksNothingWhenInitFails) {
    Probe::destroyed = 0;
    EXPECT_EQ(createWithInit<Probe>(false), nullptr);
    EXPECT_EQ(Probe::destroyed, 1);
}

TEST(RefTest, AliveTokenTurnsFalseWhenTheObjectGoes) {
    Probe* probe = createWithInit<Probe>(true);
    probe->retain();
    auto token = probe->getAliveToken();
    AutoreleasePool::getInstance().clear();
    EXPECT_TRUE(*token);
    probe->release();
    // The token is read after its object is gone, so it must not live inside the object.
    EXPECT_FALSE(*token);
}

}  // namespace
}  // namespace engine
