#include "GameManager.h"

#include "engine/storage/UserDefault.h"

namespace {
GameManager* instance = nullptr;
}

GameManager* GameManager::getInstance() {
    if (!instance) instance = new GameManager();
    return instance;
}

void GameManager::destroyInstance() {
    if (instance) instance->release();
    instance = nullptr;
}

// The tally's HI-SCORE and the menu's "best" are one number: the stored best, 20000 until a game beats it.
GameManager::GameManager() : highestScore(engine::UserDefault::getInstance()->getIntegerForKey("best", 20000)) {}

void GameManager::setLevel(int n) {
    if (n > maxLevel) level = 1;
    else if (n < 1) level = maxLevel;
    else level = n;
}

int GameManager::getHighestScore() {
    if (score >= highestScore) highestScore = score;
    return highestScore;
}

void GameManager::resetGame() {
    chooseLevel = true;
    over = false;
    lives = 3;
    level = 1;
    score = 0;
}

void GameManager::resetLevel() {
    enemyAKilled = 0;
    enemyBKilled = 0;
    enemyCKilled = 0;
    enemyDKilled = 0;
    enemyRemain = 20;
    currentEnemyCount = 0;
}
