// Frame cost of the engine's scene graph against a raw SDL_Renderer loop drawing the same 1,000
// quads (a 26 x 26 tile field plus 324 rotated, translucent sprites, all from one sprite sheet),
// measured in the same run; and heap allocations per frame of a steady scene.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "BuildSettings.h"
#include "engine/backend/OffscreenHost.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/Texture2D.h"
#include "engine/storage/FileUtils.h"
#include "support/AllocationCounter.h"


namespace {

using namespace engine;

constexpr int kTiles = 26;
// 1000 - 26 * 26 = 324, so changing kTiles keeps the total at 1,000 as long as its square does not
// exceed that.
constexpr int kSprites = 1000 - kTiles * kTiles;

// One quad as both loops read it: position is the centre in points with y upwards, rotation is in
// degrees, and opacity runs from 0 to 255. The frame is a borrowed pointer.
struct QuadSpec {
    SpriteFrame* frame;
    Vec2 position;
    float rotation;
    uint8_t opacity;
};

// The same quads for both loops.
std::vector<QuadSpec> makeQuads() {
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    if (!cache->hasSpriteFrame("tank11.png")) cache->addSpriteFramesWithFile("tank_quillon.plist");
    SpriteFrame* tile = cache->getSpriteFrameByName("enemy.png");
    SpriteFrame* tank = cache->getSpriteFrameByName("tank11.png");
    std::vector<QuadSpec> quads;
    // Tile centres run from (200, 40) to (600, 440) in steps of 16.
    for (int row = 0; row < kTiles; ++row)
        for (int col = 0; col < kTiles; ++col)
            quads.push_back({tile, Vec2(192 + col * 16 + 8.f, 32 + row * 16 + 8.f), 0.f, 255});
    // The values follow from i alone, so each run draws the same picture. For i = 21 the position
    // is (200 + 377, 40 + 313) = (577, 353), the rotation 90 + 45 = 135 degrees and the opacity
    // 160.
    for (int i = 0; i < kSprites; ++i)
        quads.push_back({tank, Vec2(200 + (i * 37) % 400, 40 + (i * 53) % 400), 90.f * (i % 4) + (i % 7 == 0 ? 45.f : 0.f),
                         static_cast<uint8_t>(i % 3 == 0 ? 160 : 255)});
    return quads;
}

struct Stage {
    Stage() {
        // The last argument 0 leaves a driver already set in the environment alone. It must come
        // before the host is made for SDL to pick it up.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        FileUtils::getInstance()->setSearchPaths({FORTVALE_RESOURCES_DIR});
        GLView* view = GLView::create("Fortvale");
        view->setDesignResolutionSize(800, 480, ResolutionPolicy::EXACT_FIT);
        Director::getInstance()->setOpenGLView(view);
        host = new OffscreenHost(800, 480);
        // Comes after the search path is set, since loading the sprite sheet needs it.
        quads = makeQuads();
    }
    OffscreenHost* host;
    std::vector<QuadSpec> quads;
};

// Built on the first call and shared by the benchmarks, so they use one host and one list of
// quads.
Stage& stage() {
    static Stage instance;
    return instance;
}

// Sprites go in as children of one batch, in the order the raw loop draws them. quads must not be
// empty, because the batch takes its texture from the first one.
Scene* buildScene(const std::vector<QuadSpec>& quads) {
    Scene* scene = Scene::create();
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(quads.front().frame->getTexture(), 1000);
    scene->addChild(batch);
    for (const QuadSpec& q : quads) {
        Sprite* sprite = Sprite::createWithSpriteFrame(q.frame);
        sprite->setPosition(q.position);
        sprite->setRotation(q.rotation);
        sprite->setOpacity(q.opacity);
        batch->addChild(sprite);
    }
    return scene;
}

void BM_EngineSceneGraph(benchmark::State& state) {
    Stage& s = stage();
    Director* director = Director::getInstance();
    // The library may call this function several times while it settles on an iteration count, so
    // each call starts from a reset director and a new scene.
    director->reset();
    director->runWithScene(buildScene(s.quads));
    // These frames run before the timed loop, which keeps first-frame work out of the result.
    s.host->runFrames(3);
    for (auto _ : state) s.host->runFrame();
    director->reset();
}

void BM_RawSdlRenderer(benchmark::State& state) {
    Stage& s = stage();
    SDL_Renderer* renderer = s.host->getSdlRenderer();
    Texture2D* texture = s.quads.front().frame->getTexture();
    // Looked up once, outside the timed loop, so the loop holds just the drawing calls.
    SDL_Texture* sdlTexture = texture->getSdlTexture(renderer);
    for (auto _ : state) {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        for (const QuadSpec& q : s.quads) {
            const Rect& r = q.frame->getRect();
            SDL_Rect source{static_cast<int>(r.getMinX()), static_cast<int>(r.getMinY()), static_cast<int>(r.size.width),
                            static_cast<int>(r.size.height)};
            // SDL wants the top left corner with y downwards, while the spec holds a centre with y
            // upwards. A quad 16 high at y = 40 gets its top at 480 - 40 - 8 = 432.
            SDL_FRect target{q.position.x - r.size.width / 2, 480 - q.position.y - r.size.height / 2, r.size.width,
                             r.size.height};
            SDL_SetTextureAlphaMod(sdlTexture, q.opacity);
            SDL_RenderCopyExF(renderer, sdlTexture, &source, &target, q.rotation, nullptr, SDL_FLIP_NONE);
        }
        // The alpha setting stays on the texture, which the engine's sprites share, so it is put
        // back to opaque.
        SDL_SetTextureAlphaMod(sdlTexture, 255);
        benchmark::DoNotOptimize(renderer);
    }
}

// A steady scene: everything built, nothing changing. Reports heap allocations per frame.
void BM_SteadySceneAllocations(benchmark::State& state) {
    Stage& s = stage();
    Director* director = Director::getInstance();
    director->reset();
    director->runWithScene(buildScene(s.quads));
    s.host->runFrames(10);
    // Read after ten frames, so that building the scene and settling in are not counted.
    long before = bench::allocationCount();
    long frames = 0;
    for (auto _ : state) {
        s.host->runFrame();
        ++frames;
    }
    state.counters["allocations_per_frame"] =
        benchmark::Counter(static_cast<double>(bench::allocationCount() - before) / static_cast<double>(frames ? frames : 1));
    director->reset();
}

// The first two share a time unit and a minimum time, so their times can be divided by each other
// directly.
BENCHMARK(BM_EngineSceneGraph)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_RawSdlRenderer)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_SteadySceneAllocations)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

// Prints the engine / raw ratio after the table, so one run gives the comparison.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // function_name is the bare name, without the minimum-time suffix that the full run
            // name carries. The times are kept in members because the two benchmarks can arrive in
            // separate calls.
            if (run.run_name.function_name == "BM_EngineSceneGraph") engine = run.GetAdjustedRealTime();
            if (run.run_name.function_name == "BM_RawSdlRenderer") raw = run.GetAdjustedRealTime();
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        // When a filter leaves either benchmark out, its time stays 0 and no ratio is printed. For
        // example, 1150 against 1000 microseconds prints 1.150.
        if (engine > 0 && raw > 0) std::printf("engine / raw SDL frame cost: %.3f (goal <= 1.15)\n", engine / raw);
    }

private:
    double engine = 0, raw = 0;
};

}  // namespace

int main(int argc, char** argv) {
    // Takes the library's own flags out of argv, and has to run before the benchmarks for a filter
    // to apply.
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
