// The battle measured the way it is played: a stage driven by the demo bot through its touches.
//  - a battle frame drawn through the engine against a raw loop of the very SDL calls that frame
//    makes (recorded from the engine's own frame), in the same run: their ratio is the engine's cost
//    over the drawing itself;
//  - a battle frame without drawing, and whole stages played without drawing (frames per second);
//  - heap allocations per frame while a stage runs and is drawn.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "BuildSettings.h"
#include "DemoBot.h"
#include "GameManager.h"
#include "GameScene.h"
#include "SoundManager.h"
#include "StageTracker.h"
#include "engine/audio/AudioEngine.h"
#include "engine/backend/OffscreenHost.h"
#include "engine/backend/Renderer.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/storage/FileUtils.h"
#include "support/AllocationCounter.h"

namespace {
// FORTVALE_TRACE_ALLOCATIONS=N prints where the first N allocations of the measured frames come from.
long traceLeft = 0;

void traceAllocation() {
    void* frames[12];
    int count = backtrace(frames, 12);
    std::fprintf(stderr, "allocation:\n");
    backtrace_symbols_fd(frames + 2, count - 2, 2);
    if (--traceLeft <= 0) bench::setAllocationHook(nullptr);
}
}  // namespace

// ---- The SDL calls of one frame, recorded on their way to SDL (these definitions stand in front
// of the library's for the engine code linked into this program) and replayed by the raw loop.
namespace {

struct Command {
    enum Kind { CLEAR, DRAW_COLOR, DRAW_BLEND, CLIP, NO_CLIP, COLOR_MOD, ALPHA_MOD, COPY, COPY_EX, FILL } kind;
    SDL_Texture* texture = nullptr;
    SDL_Rect source{}, target{}, rect{};
    SDL_FRect targetF{};
    double angle = 0;
    SDL_RendererFlip flip = SDL_FLIP_NONE;
    Uint8 r = 0, g = 0, b = 0, a = 0;
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
};

bool recording = false;
std::vector<Command> commands;
int unrecordable = 0;  // calls of a kind the raw loop cannot replay

template <typename F>
F real(const char* name) {
    static_assert(sizeof(F) == sizeof(void*), "function pointer");
    void* symbol = dlsym(RTLD_NEXT, name);
    F f;
    std::memcpy(&f, &symbol, sizeof f);
    return f;
}

}  // namespace

extern "C" {
int SDL_RenderClear(SDL_Renderer* renderer) {
    static auto f = real<int (*)(SDL_Renderer*)>("SDL_RenderClear");
    if (recording) commands.push_back({Command::CLEAR});
    return f(renderer);
}
int SDL_SetRenderDrawColor(SDL_Renderer* renderer, Uint8 r, Uint8 g, Uint8 b, Uint8 a) {
    static auto f = real<int (*)(SDL_Renderer*, Uint8, Uint8, Uint8, Uint8)>("SDL_SetRenderDrawColor");
    if (recording) {
        Command c{Command::DRAW_COLOR};
        c.r = r, c.g = g, c.b = b, c.a = a;
        commands.push_back(c);
    }
    return f(renderer, r, g, b, a);
}
int SDL_SetRenderDrawBlendMode(SDL_Renderer* renderer, SDL_BlendMode mode) {
    static auto f = real<int (*)(SDL_Renderer*, SDL_BlendMode)>("SDL_SetRenderDrawBlendMode");
    if (recording) {
        Command c{Command::DRAW_BLEND};
        c.blend = mode;
        commands.push_back(c);
    }
    return f(renderer, mode);
}
int SDL_RenderSetClipRect(SDL_Renderer* renderer, const SDL_Rect* rect) {
    static auto f = real<int (*)(SDL_Renderer*, const SDL_Rect*)>("SDL_RenderSetClipRect");
    if (recording) {
        Command c{rect ? Command::CLIP : Command::NO_CLIP};
        if (rect) c.rect = *rect;
        commands.push_back(c);
    }
    return f(renderer, rect);
}
int SDL_SetTextureColorMod(SDL_Texture* texture, Uint8 r, Uint8 g, Uint8 b) {
    static auto f = real<int (*)(SDL_Texture*, Uint8, Uint8, Uint8)>("SDL_SetTextureColorMod");
    if (recording) {
        Command c{Command::COLOR_MOD};
        c.texture = texture, c.r = r, c.g = g, c.b = b;
        commands.push_back(c);
    }
    return f(texture, r, g, b);
}
int SDL_SetTextureAlphaMod(SDL_Texture* texture, Uint8 a) {
    static auto f = real<int (*)(SDL_Texture*, Uint8)>("SDL_SetTextureAlphaMod");
    if (recording) {
        Command c{Command::ALPHA_MOD};
        c.texture = texture, c.a = a;
        commands.push_back(c);
    }
    return f(texture, a);
}
int SDL_RenderCopy(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* source, const SDL_Rect* target) {
    static auto f = real<int (*)(SDL_Renderer*, SDL_Texture*, const SDL_Rect*, const SDL_Rect*)>("SDL_RenderCopy");
    if (recording) {
        Command c{Command::COPY};
        c.texture = texture;
        if (source && target) {
            c.source = *source, c.target = *target;
            commands.push_back(c);
        } else {
            ++unrecordable;
        }
    }
    return f(renderer, texture, source, target);
}
int SDL_RenderCopyExF(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* source, const SDL_FRect* target,
                      double angle, const SDL_FPoint* centre, SDL_RendererFlip flip) {
    static auto f = real<int (*)(SDL_Renderer*, SDL_Texture*, const SDL_Rect*, const SDL_FRect*, double, const SDL_FPoint*,
                                 SDL_RendererFlip)>("SDL_RenderCopyExF");
    if (recording) {
        if (source && target && !centre) {
            Command c{Command::COPY_EX};
            c.texture = texture, c.source = *source, c.targetF = *target, c.angle = angle, c.flip = flip;
            commands.push_back(c);
        } else {
            ++unrecordable;
        }
    }
    return f(renderer, texture, source, target, angle, centre, flip);
}
int SDL_RenderFillRect(SDL_Renderer* renderer, const SDL_Rect* rect) {
    static auto f = real<int (*)(SDL_Renderer*, const SDL_Rect*)>("SDL_RenderFillRect");
    if (recording) {
        if (rect) {
            Command c{Command::FILL};
            c.rect = *rect;
            commands.push_back(c);
        } else {
            ++unrecordable;
        }
    }
    return f(renderer, rect);
}
int SDL_RenderGeometry(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Vertex* vertices, int count,
                       const int* indices, int indexCount) {
    static auto f = real<int (*)(SDL_Renderer*, SDL_Texture*, const SDL_Vertex*, int, const int*, int)>("SDL_RenderGeometry");
    if (recording) ++unrecordable;  // the software renderer never gets here
    return f(renderer, texture, vertices, count, indices, indexCount);
}
}  // extern "C"

namespace {

using namespace engine;

void replay(SDL_Renderer* renderer, const std::vector<Command>& list) {
    for (const Command& c : list) {
        switch (c.kind) {
            case Command::CLEAR: SDL_RenderClear(renderer); break;
            case Command::DRAW_COLOR: SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a); break;
            case Command::DRAW_BLEND: SDL_SetRenderDrawBlendMode(renderer, c.blend); break;
            case Command::CLIP: SDL_RenderSetClipRect(renderer, &c.rect); break;
            case Command::NO_CLIP: SDL_RenderSetClipRect(renderer, nullptr); break;
            case Command::COLOR_MOD: SDL_SetTextureColorMod(c.texture, c.r, c.g, c.b); break;
            case Command::ALPHA_MOD: SDL_SetTextureAlphaMod(c.texture, c.a); break;
            case Command::COPY: SDL_RenderCopy(renderer, c.texture, &c.source, &c.target); break;
            case Command::COPY_EX:
                SDL_RenderCopyExF(renderer, c.texture, &c.source, &c.targetF, c.angle, nullptr, c.flip);
                break;
            case Command::FILL: SDL_RenderFillRect(renderer, &c.rect); break;
        }
    }
}

// The offscreen host, the game's assets and sprite sheet, and a bot ready to play.
struct Field {
    Field() {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        FileUtils::getInstance()->setSearchPaths({FORTVALE_RESOURCES_DIR});
        GLView* view = GLView::create("Fortvale");
        view->setDesignResolutionSize(800, 480, ResolutionPolicy::EXACT_FIT);
        Director::getInstance()->setOpenGLView(view);
        host = new OffscreenHost(800, 480);
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile("tank_quillon.plist");
        // The loading scene decodes every sound effect before the menu shows.
        for (const char* effect : {EFFECT_BUZZ_BOSS, EFFECT_BUZZ_BRICK, EFFECT_BUZZ_ENEMY, EFFECT_BUZZ_STEEL, EFFECT_GAMEOVER,
                                   EFFECT_EAT_BONUS, EFFECT_PAUSE, EFFECT_SOUNDOFF, EFFECT_SOUNDON, EFFECT_SHOOT,
                                   EFFECT_SHOW_BONUS, EFFECT_START, EFFECT_PROTECT, EFFECT_CLICK})
            AudioEngine::getInstance()->preloadEffect(effect);
    }
    OffscreenHost* host;
};

Field& field() {
    static Field instance;
    return instance;
}

void queue(Event::TouchCode code, int id, const Vec2& point) { Director::getInstance()->queueTouch(code, id, point); }

// A fresh battle of `level` with a bot at its controls.
struct Battle {
    explicit Battle(int level, uint32_t seed = 7) : bot(seed, queue) {
        Director* director = Director::getInstance();
        director->reset();
        director->resume();
        GameManager* game = GameManager::getInstance();
        game->resetGame();
        game->resetLevel();
        game->setLevel(level);
        director->runWithScene(GameScene::createScene());
    }
    /// One frame; false once the stage's outcome is settled.
    bool frame() {
        ++frames;
        bot.beforeFrame(frames);
        field().host->runFrame();
        tracker.afterFrame(frames);
        return tracker.getStagesEnded() == 0;
    }
    DemoBot bot;
    StageTracker tracker;
    unsigned long long frames = 0;
};

constexpr int kLevel = 1;
// Far enough into the stage that four enemies, bullets and broken walls are on the field.
constexpr int kWarmFrames = 1200;

// Engine frame and raw loop alternate within every iteration, so both see the same machine.
void BM_BattleFrameDrawn(benchmark::State& state) {
    Field& f = field();
    Director::getInstance()->setDrawingEnabled(true);
    Battle battle(kLevel);
    for (int i = 0; i < kWarmFrames; ++i) battle.frame();
    Director::getInstance()->pause();  // the same picture every frame from here on
    battle.frame();
    commands.clear();
    unrecordable = 0;
    recording = true;
    f.host->runFrame();
    recording = false;
    SDL_Renderer* renderer = f.host->getSdlRenderer();
    using Clock = std::chrono::steady_clock;
    Clock::duration engineTime{}, rawTime{};
    for (auto _ : state) {
        Clock::time_point t0 = Clock::now();
        f.host->runFrame();
        Clock::time_point t1 = Clock::now();
        replay(renderer, commands);
        benchmark::DoNotOptimize(renderer);
        Clock::time_point t2 = Clock::now();
        engineTime += t1 - t0;
        rawTime += t2 - t1;
    }
    double n = static_cast<double>(state.iterations());
    double engineUs = std::chrono::duration<double, std::micro>(engineTime).count() / n;
    double rawUs = std::chrono::duration<double, std::micro>(rawTime).count() / n;
    state.counters["engine_us"] = engineUs;
    state.counters["raw_us"] = rawUs;
    state.counters["engine_over_raw"] = rawUs > 0 ? engineUs / rawUs : 0;
    state.counters["sdl_calls"] = static_cast<double>(commands.size());
    state.counters["unrecorded"] = unrecordable;
    Director::getInstance()->resume();
}

void BM_BattleFrameNoDraw(benchmark::State& state) {
    field();
    Director::getInstance()->setDrawingEnabled(false);
    auto battle = std::make_unique<Battle>(kLevel);
    for (int i = 0; i < 200; ++i) battle->frame();
    for (auto _ : state) {
        if (!battle->frame()) {
            state.PauseTiming();
            battle = std::make_unique<Battle>(kLevel, static_cast<uint32_t>(battle->frames));
            state.ResumeTiming();
        }
    }
    Director::getInstance()->setDrawingEnabled(true);
}

void BM_StageByBot(benchmark::State& state) {
    field();
    Director::getInstance()->setDrawingEnabled(false);
    unsigned long long frames = 0;
    uint32_t seed = 1;
    int level = 1;
    for (auto _ : state) {
        Battle battle(level, seed++);
        while (battle.frame() && battle.frames < 216000) {
        }
        frames += battle.frames;
        level = level % 35 + 1;
    }
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["frames_per_stage"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
    Director::getInstance()->setDrawingEnabled(true);
}

void BM_StageAllocations(benchmark::State& state) {
    field();
    Director::getInstance()->setDrawingEnabled(true);
    auto battle = std::make_unique<Battle>(kLevel);
    for (int i = 0; i < 300; ++i) battle->frame();
    long total = 0, framesWith = 0, frames = 0, most = 0;
    if (const char* trace = std::getenv("FORTVALE_TRACE_ALLOCATIONS")) traceLeft = std::atol(trace);
    for (auto _ : state) {
        long before = bench::allocationCount();
        if (traceLeft > 0) bench::setAllocationHook(traceAllocation);
        bool going = battle->frame();
        bench::setAllocationHook(nullptr);
        long made = bench::allocationCount() - before;
        total += made;
        framesWith += made > 0 ? 1 : 0;
        most = made > most ? made : most;
        ++frames;
        if (!going) {
            state.PauseTiming();
            battle = std::make_unique<Battle>(kLevel, static_cast<uint32_t>(frames));
            for (int i = 0; i < 300; ++i) battle->frame();
            state.ResumeTiming();
        }
    }
    double n = static_cast<double>(frames ? frames : 1);
    state.counters["allocations_per_frame"] = static_cast<double>(total) / n;
    state.counters["frames_with_allocations"] = static_cast<double>(framesWith) / n;
    state.counters["most_in_a_frame"] = static_cast<double>(most);
}

BENCHMARK(BM_BattleFrameDrawn)->Unit(benchmark::kMicrosecond)->MinTime(3.0);
BENCHMARK(BM_BattleFrameNoDraw)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_StageByBot)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_StageAllocations)->Unit(benchmark::kMicrosecond)->Iterations(3000);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Director::getInstance()->reset();
    return 0;
}
