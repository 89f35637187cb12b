// One promoted game of the publisher, as the remote configuration lists it. A plain value; the
// records live in the context's list for the whole run.
#pragma once

#include <string>

class GameAds {
public:
    GameAds(std::string name, std::string packageName, std::string icon, std::string description);

    const std::string& getName() const { return name; }
    /// The game's Android package identifier.
    const std::string& getPackageName() const { return packageName; }
    /// The address of the game's icon image.
    const std::string& getIcon() const { return icon; }
    const std::string& getDescription() const { return description; }
    /// The icon's file name: what follows the last '/' or '\' of the address, or all of it.
    std::string getNameIcon() const;

private:
    std::string name;
    std::string packageName;
    std::string icon;
    std::string description;
};
