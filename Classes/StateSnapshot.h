// A JSON picture of what the game holds, for the desktop program's --state option and for tests:
// the scene on screen, the game state, the stored settings, the context, and a "battle" member
// that the battle code fills in through a registered writer.
#pragma once

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <functional>
#include <string>

namespace engine {
class Scene;
}

class StateSnapshot {
public:
    using Writer = rapidjson::Writer<rapidjson::StringBuffer>;
    /// Writes the members of the "battle" object (key, value, key, value, ...); the snapshot opens
    /// and closes the object around it. Called only while the battle scene is on screen.
    using BattleWriter = std::function<void(Writer&)>;

    StateSnapshot() = delete;

    /// Installs (or, with an empty function, removes) the writer of "battle", called while the
    /// named scene is on screen; the battle code registers it. Otherwise "battle" is null.
    static void setBattleWriter(BattleWriter writer, const std::string& sceneName = "GameScene");
    /// The class name of the main layer of the running scene (the incoming one during a
    /// transition), e.g. "MainMenuScene"; "" when nothing runs.
    static std::string currentSceneName();
    /// The whole document: {"frame", "scene", "game", "defaults", "context", "battle"}.
    static std::string toJson(unsigned long long frame);
};
