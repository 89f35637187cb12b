/*
 * Wraps the user defaults, with each key and its fallback value kept in one place.
 */
#include "StageManager.h"

#include <algorithm>

#include "engine/storage/UserDefault.h"

using engine::UserDefault;

bool StageManager::GetSoundPlay() { return UserDefault::getInstance()->getBoolForKey("sound", true); }

void StageManager::setSoundPlay(bool on) { UserDefault::getInstance()->setBoolForKey("sound", on); }

std::string StageManager::getListGame() { return UserDefault::getInstance()->getStringForKey("GameListAds", ""); }

void StageManager::storeScores(int score, int highestScore) {
    UserDefault* defaults = UserDefault::getInstance();
    defaults->setIntegerForKey("score", score);
    // With nothing stored yet the fallback is `highestScore` itself, so that is written; with 500
    // stored and 300 passed, 500 stays.
    int stored = defaults->getIntegerForKey("best", highestScore);
    defaults->setIntegerForKey("best", std::max(stored, highestScore));
}
