// The persisted settings that several places share, read and written through the user defaults.
// No state and no instances: every operation is class-level.
#pragma once

#include <string>

class StageManager {
public:
    StageManager() = delete;

    /// "sound", true when never stored.
    static bool GetSoundPlay();
    static void setSoundPlay(bool on);
    /// "GameListAds": a stored configuration document, empty when there is none.
    static std::string getListGame();
    /// Stores the scores of a finished stage: "score", then "best". "best" keeps the larger of the
    /// stored value and `highestScore`, so a run that starts again at the built-in high score
    /// never lowers a better one kept from an earlier run.
    static void storeScores(int score, int highestScore);
};
