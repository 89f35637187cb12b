// What the system Back does on Android, as Esc does on the desktop: from the battle, the stage
// selection or the tally it goes to the main menu; on the main menu (or the splash before it) the
// activity finishes. Android's default (every Back finishes the activity) would end a battle.
#pragma once

#include <string>

namespace AndroidBack {

enum class Outcome {
    MAIN_MENU,  // the main menu replaces the running scene
    LEAVE,      // the activity should finish
};

/// Where Back leads from the scene of that name (StateSnapshot's name; empty when none runs).
Outcome outcomeFor(const std::string& sceneName);

/// Acts on Back in the running scene: replaces it with the main menu, or answers LEAVE.
Outcome press();

}  // namespace AndroidBack
