// The fixture of game tests: SceneTest's offscreen director and temporary writable folder, plus
// fresh game singletons (game state, context, user defaults, service addresses) for every test.
#pragma once

#include <string>

#include "support/SceneTest.h"

namespace engine {
class Node;
class Scene;
}  // namespace engine

namespace engine::testing {

class GameTest : public SceneTest {
public:

    /// The class name of the main layer on screen (the incoming one during a fade).
    static std::string sceneName();
    /// The main layer of the running scene (the incoming one during a fade), cast to T.
    template <typename T>
    static T* currentLayer() {
        return dynamic_cast<T*>(currentLayerNode());
    }
    static Node* currentLayerNode();
    /// Runs frames until the named scene is on screen (transition finished) or `maxSeconds` pass;
    /// true when it arrived.
    bool runUntilScene(const std::string& name, float maxSeconds);

protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace engine::testing
