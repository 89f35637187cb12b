// The process-wide holder of the publisher settings: advertising, analytics and push identifiers,
// the device identifier, what the configuration server says about the player (country, IP), and
// the promoted games. Built-in defaults until the loading scene accepts a configuration.
#pragma once

#include <string>
#include <vector>

#include "GameAds.h"
#include "engine/base/Color.h"
#include "engine/base/Ref.h"

namespace engine {
class Scene;
}

class Context : public engine::Ref {
public:
    /// The one context, created on first use and never released.
    static Context* getInstance();
    /// Drops the context; the next getInstance() starts afresh (tests).
    static void destroyInstance();

    ~Context() override;

    /// Every field to its built-in value; `listGame` emptied (its records freed).
    void initContext();
    /// Replaces the running scene by `scene` at once, without a transition.
    void setScreen(engine::Scene* scene);
    /// Opens the more-games panel in the stored panel colour; nothing when no game is listed.
    void showMoreGame();
    /// The more-games panel colour for the stored "BGCOLOR" (default 1).
    static engine::Color4B getPanelColor();

    /// Promoted games in configuration order; owned (records are never moved or freed while the
    /// context lives, so panels may keep pointers to them).
    std::vector<GameAds*> listGame;
    std::string bannerId;
    std::string interId;
    int adsType = 0;
    int adsPosition = 0;
    std::string analyticId;
    std::string deviceId;
    std::string pushAppId;
    std::string pushSenderId;
    std::string plusPackage;
    std::string country;
    std::string ip;
    /// True until the first main menu has been built: that one shows no interstitial.
    bool firstMenu = true;

private:
    Context();
    void clearListGame();
};
