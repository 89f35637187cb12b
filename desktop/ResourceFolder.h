// Where the desktop program finds the game's assets: beside the installed program, in the layout
// `cmake --install` makes (games/../share/games/fortvale), or else in the source tree it was built
// from, so that a program run from its build folder needs no install.
#pragma once

#include <string>
#include <vector>

class ResourceFolder {
public:
    /// The folders to try, in order, for a program that lives in `programFolder`.
    static std::vector<std::string> candidates(const std::string& programFolder);
    /// The first candidate that holds the game's sprite sheet, or empty (after logging where it
    /// looked). `programFolder` defaults to the running program's folder.
    static std::string locate(const std::string& programFolder = "");
    /// The first of `folders` that holds the sprite sheet, or empty after logging all of them.
    static std::string firstHoldingAssets(const std::vector<std::string>& folders);
};
