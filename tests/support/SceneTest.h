// The fixture of every test that runs frames: a temporary writable folder, the game's assets on
// the search path, an 800 x 480 design view drawn by an offscreen host, and a reseeded random
// generator. The director is reset afterwards, so no scene, timer or listener leaks between tests.
#pragma once

#include <memory>

#include "engine/backend/OffscreenHost.h"
#include "engine/base/Geometry.h"
#include "support/TempFolder.h"

namespace engine {
class Node;
class Scene;
}  // namespace engine

namespace engine::testing {

class SceneTest : public TempFolderTest {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Runs `count` frames of 1/60 s.
    void runFrames(int count);
    /// Runs frames until `seconds` of game time have passed.
    void runSeconds(float seconds);
    /// Runs `scene` as the director's scene and shows its first frame.
    void runScene(Scene* scene);

    // A finger, in design points; each call is delivered at once.
    void touchDown(const Vec2& point, int id = 1);
    void touchMove(const Vec2& point, int id = 1);
    void touchUp(const Vec2& point, int id = 1);
    /// Down and up on the same point, with a frame in between (the way a finger taps).
    void tap(const Vec2& point, int id = 1);
    /// Taps the centre of a node, wherever it is on screen.
    void tapNode(const Node* node, int id = 1);

    OffscreenHost& host() { return *_host; }

private:
    std::unique_ptr<OffscreenHost> _host;
};

/// The same with an empty scene running, `scene`, for a test to add its nodes to.
class EmptySceneTest : public SceneTest {
protected:
    void SetUp() override;

    Scene* scene = nullptr;
};

}  // namespace engine::testing
