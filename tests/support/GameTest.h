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
    /// Runs frames, pausing 1 ms of wall time between them, until the named scene is on screen or
    /// `wallSeconds` of real time pass: for scenes that wait on the network (the loading scene).
    bool waitForScene(const std::string& name, double wallSeconds = 10.0);

    /// Where GameTest points the configuration chain unless a test sets its own server: a closed
    /// port on 127.0.0.1, so the chain fails at once with no traffic off this machine.
    static constexpr const char* kClosedConfigUrl = "http://127.0.0.1:1/rest/config";
    static constexpr const char* kClosedBackupUrl = "https://127.0.0.1:1/domain.txt";

protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace engine::testing
