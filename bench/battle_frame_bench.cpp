// Cost of one battle frame without drawing: stage 1 with four enemies on the field, their bullets
// and the player's in flight, the player driving its lanes and firing at every chance; and heap
// allocations per frame. Moving, probing, firing from the pool and the hit queries allocate
// nothing; what allocates are the events: a new effect (spark, blast, spawn star, brick fragment),
// the action manager's sweep when an effect's sequence ends, and debug log lines.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "BuildSettings.h"
#include "BulletCache.h"
#include "Bullet.h"
#include "EnemyCache.h"
#include "GameManager.h"
#include "GameScene.h"
#include "PlayerEntity.h"
#include "StageManager.h"
#include "engine/backend/OffscreenHost.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/storage/FileUtils.h"
#include "engine/tilemap/TMXTiledMap.h"
#include "support/AllocationCounter.h"

namespace {
long logLines = 0;
}  // namespace

namespace {

using namespace engine;

struct Host {
    Host() {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        FileUtils* files = FileUtils::getInstance();
        files->setSearchPaths({FORTVALE_RESOURCES_DIR});
        const std::string writable = (std::filesystem::temp_directory_path() / "fortvale-bench").string() + "/";
        std::filesystem::create_directories(writable);
        files->setWritablePath(writable);
        GLView* view = GLView::create("Fortvale");
        view->setDesignResolutionSize(800, 480, ResolutionPolicy::EXACT_FIT);
        Director::getInstance()->setOpenGLView(view);
        host = new OffscreenHost(800, 480);
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile("tank_quillon.plist");
        // Sound off: the frame cost is the game's, not the mixer's. Log lines are counted, not
        // printed (the engine's log makes a string of every line, which counts as an allocation).
        StageManager::setSoundPlay(false);
        Log::setSink([](LogLevel, const std::string&) { ++logLines; });
    }
    OffscreenHost* host;
};

Host& host() {
    static Host instance;
    return instance;
}

GameScene* battle() { return GameScene::getCurrentGameScene(); }

// Stage 1 until four enemies are on the field and the player is in play; the base is fortified
// and the player shielded so that the stage keeps going.
void buildBattle() {
    Director* director = Director::getInstance();
    director->reset();
    director->setDrawingEnabled(false);
    GameManager::getInstance()->resetGame();
    GameManager::getInstance()->resetLevel();
    director->runWithScene(GameScene::createScene());
    host().host->runFrames(60 * 10);
    battle()->showProtectHome();
}

// One frame of the scripted player, then the frame itself.
void playFrame(int frame) {
    GameScene* scene = battle();
    PlayerEntity* tank = scene->getDefaultPlayer();
    scene->setHomeProtected(true);
    tank->setMode(1);
    if (tank->isVisible()) {
        const int phase = (frame / 90) % 4;
        tank->setRotation(phase == 0 ? 90.f : phase == 2 ? 270.f : 0.f);
        tank->updatePosition(tank->getPosition() + tank->getVelocity());
        if (!tank->getReload()) {
            tank->setReload(true);
            scene->getBulletCache()->shootBulletFrom(tank->getStartPos(), tank->getBulletVelocity(), "bullet.png", true,
                                                     tank);
        }
    }
    host().host->runFrame();
}

int bulletsInFlight() {
    int count = 0;
    for (Bullet* bullet : battle()->getBulletCache()->getBullets()) count += bullet->isVisible();
    return count;
}

void BM_BattleFrame(benchmark::State& state) {
    host();
    long frames = 0, allocated = 0, framesAllocating = 0, enemies = 0, bullets = 0, lines = 0;
    int frame = 0;
    buildBattle();
    lines = logLines;
    for (auto _ : state) {
        // A fresh stage every 10 s of play, before the enemies run out.
        if (frame == 600) {
            state.PauseTiming();
            const long built = logLines;
            buildBattle();
            lines += logLines - built;
            frame = 0;
            state.ResumeTiming();
        }
        const long before = bench::allocationCount();
        playFrame(frame++);
        const long made = bench::allocationCount() - before;
        allocated += made;
        framesAllocating += made > 0;
        ++frames;
        state.PauseTiming();
        enemies += GameManager::getInstance()->getCurrentEnemyCount();
        bullets += bulletsInFlight();
        state.ResumeTiming();
    }
    const double n = static_cast<double>(frames ? frames : 1);
    state.counters["allocs_per_frame"] = benchmark::Counter(static_cast<double>(allocated) / n);
    state.counters["frames_allocating_pct"] = benchmark::Counter(100.0 * static_cast<double>(framesAllocating) / n);
    state.counters["log_lines_per_frame"] = benchmark::Counter(static_cast<double>(logLines - lines) / n);
    state.counters["enemies"] = benchmark::Counter(static_cast<double>(enemies) / n);
    state.counters["bullets"] = benchmark::Counter(static_cast<double>(bullets) / n);
    Director::getInstance()->reset();
}

BENCHMARK(BM_BattleFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
