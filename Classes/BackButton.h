// Where Back leads from each scene, for every host: Esc and a gamepad's Back on the desktop and in
// the browser, the system Back on Android. From the battle, the stage selection or the tally it
// goes to the main menu; on the main menu (and the splash before it) the host leaves: the desktop
// program quits, an Android activity finishes, a page stays where it is.
#pragma once

#include <string>

namespace BackButton {

enum class Outcome {
    MAIN_MENU,  // the main menu replaces the running scene
    LEAVE,      // the host should leave the game
};

/// Where Back leads from the scene of that name (StateSnapshot's name; empty when none runs).
Outcome outcomeFor(const std::string& sceneName);

/// Acts on Back in the running scene: replaces it with the main menu, or answers LEAVE.
Outcome press();

}  // namespace BackButton
