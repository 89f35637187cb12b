// The first scene: shows the splash while the context gets its defaults, the sprite sheet and the
// sound effects load and the host is asked for the device identifier; from its first frame it
// runs the configuration chain, which always ends in the hand-over to the main menu.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/Layer.h"

namespace engine {
class Scene;
}

class LoadingScene : public engine::Layer {
public:
    /// A new scene holding one loading layer, or nullptr when the layer cannot be built.
    static engine::Scene* scene();
    ENGINE_CREATE_FUNC(LoadingScene)

    bool init() override;

    /// Preloads the fourteen effects of the sound table, in the table's preload order.
    void reloadSound();
    /// The hand-over: starts the host's tracker, push and ads with the context's values, then shows
    /// the main menu. Runs once per loading scene; later calls are ignored.
    void goToGame();

    /// The query of the configuration request ("lib=1&p=...&v=1&di=...&dt=1").
    const std::string& getRequestParams() const { return requestParams; }
    /// Icon addresses still to fetch, in order.
    const std::vector<std::string>& getPendingIcons() const { return pendingIcons; }

private:
    /// The first-frame step: formats the request parameters and starts the configuration chain.
    /// The remote chain (configuration, backup link, stored copy, icons) joins here; until it is
    /// part of the build the step hands over at once.
    void startConfigurationChain();

    std::vector<std::string> pendingIcons;
    std::string requestParams;
    bool handedOver = false;
};
