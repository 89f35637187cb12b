// The batched geometry path, drawn by SDL's OpenGL renderer in a real window: tests/gpu-render
// runs this under Xvfb (Mesa); in the plain suite, without a display, it is skipped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/backend/Renderer.h"
#include "engine/backend/WindowHost.h"
#include "engine/core/Director.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "support/SceneTest.h"

namespace engine {
namespace {

class GpuRenderTest : public testing::SceneTest {};

// The design area drawn now (no present), as ARGB pixels.
std::vector<Uint32> drawAndRead(SDL_Renderer* renderer, int width, int height) {
    Director::getInstance()->mainLoop();
    std::vector<Uint32> pixels(static_cast<size_t>(width * height));
    EXPECT_EQ(SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), width * 4), 0)
        << SDL_GetError();
    return pixels;
}

TEST_F(GpuRenderTest, SpritesOfOneSheetAreOneBatchAndLookAsOnTheSoftwareRenderer) {
    const char* display = std::getenv("FORTVALE_GPU_DISPLAY");
    if (!display || std::strcmp(display, "1") != 0) GTEST_SKIP() << "needs a display: tests/gpu-render runs it under Xvfb";
    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("tank_quillon.plist"));
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(36, 34, 35, 255), 800, 480));
    const char* frames[] = {"tank11.png", "enemyA11.png", "star1.png", "boom2.png", "frag.png", "bullet.png"};
    int sprites = 0;
    for (int i = 0; i < 24; ++i) {
        Sprite* sprite = Sprite::createWithSpriteFrameName(frames[i % 6]);
        ASSERT_NE(sprite, nullptr) << frames[i % 6];
        sprite->setPosition(100.f + 64.f * static_cast<float>(i % 10), 100.f + 96.f * static_cast<float>(i / 10));
        sprite->setRotation(90.f * static_cast<float>(i % 4));
        if (i % 5 == 0) sprite->setOpacity(128);
        scene->addChild(sprite);
        ++sprites;
    }
    runScene(scene);
    Renderer* renderer = Director::getInstance()->getRenderer();
    std::vector<Uint32> software = drawAndRead(host().getSdlRenderer(), 800, 480);

    WindowHost window;
    ASSERT_TRUE(window.open("Fortvale GPU test", 800, 480));
    SDL_RendererInfo info{};
    ASSERT_EQ(SDL_GetRendererInfo(window.getSdlRenderer(), &info), 0);
    ASSERT_STREQ(info.name, "opengl") << "run with SDL_RENDER_DRIVER=opengl";
    ASSERT_EQ(window.getOutputWidth(), 800);
    std::vector<Uint32> gpu = drawAndRead(window.getSdlRenderer(), 800, 480);
    // The fill is one batch, the sprites of the sheet another.
    EXPECT_EQ(renderer->getBatchCount(), 2);
    EXPECT_EQ(renderer->getQuadCount(), sprites + 1);

    // The same picture, up to the rounding of blended edges.
    int differing = 0;
    for (size_t i = 0; i < gpu.size(); ++i) {
        for (int shift = 0; shift < 24; shift += 8) {
            int a = static_cast<int>((gpu[i] >> shift) & 0xff), b = static_cast<int>((software[i] >> shift) & 0xff);
            if (std::abs(a - b) > 2) {
                ++differing;
                break;
            }
        }
    }
    EXPECT_LE(differing, 40) << differing << " of " << gpu.size() << " pixels differ from the software renderer's";
    SpriteFrameCache::getInstance()->removeSpriteFrames();
}

}  // namespace
}  // namespace engine
