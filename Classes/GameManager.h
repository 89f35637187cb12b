// The running counters of one game: stage, lives, score, the stage's enemy quota and kills, the
// game-over and choose-stage flags, and the highest score seen in this run. One instance for the
// whole process; it holds nothing on disk (the score tally stores the scores).
#pragma once

#include "engine/base/Ref.h"

class GameManager : public engine::Ref {
public:
    /// The one instance, created on first use and never released.
    static GameManager* getInstance();
    /// Drops the instance so that the next getInstance() starts from the creation values (tests).
    static void destroyInstance();

    ~GameManager() override = default;

    virtual bool getOver() const { return over; }
    virtual void setOver(bool value) { over = value; }
    /// Enemies of the stage's quota not yet announced on the field.
    virtual int getEnemyRemain() const { return enemyRemain; }
    virtual void setEnemyRemain(int value) { enemyRemain = value; }
    /// Enemies announced and not yet destroyed.
    virtual int getCurrentEnemyCount() const { return currentEnemyCount; }
    virtual void setCurrentEnemyCount(int value) { currentEnemyCount = value; }
    virtual int getEnemyAKilled() const { return enemyAKilled; }
    virtual void setEnemyAKilled(int value) { enemyAKilled = value; }
    virtual int getEnemyBKilled() const { return enemyBKilled; }
    virtual void setEnemyBKilled(int value) { enemyBKilled = value; }
    virtual int getEnemyCKilled() const { return enemyCKilled; }
    virtual void setEnemyCKilled(int value) { enemyCKilled = value; }
    virtual int getEnemyDKilled() const { return enemyDKilled; }
    virtual void setEnemyDKilled(int value) { enemyDKilled = value; }
    virtual int getScore() const { return score; }
    virtual void setScore(int value) { score = value; }
    /// The next stage selection offers the choice of stage.
    virtual bool getChooseLevel() const { return chooseLevel; }
    virtual void setChooseLevel(bool value) { chooseLevel = value; }
    /// Lives left, counting the tank in play.
    virtual int getLives() const { return lives; }
    virtual void setLives(int value) { lives = value; }

    int getLevel() const { return level; }
    /// Stage 1..maxLevel; above the last wraps to 1, below 1 wraps to the last.
    void setLevel(int n);
    int getMaxLevel() const { return maxLevel; }
    /// Raises the held high score to the score when the score is higher, and returns it.
    int getHighestScore();
    /// The held high score without raising it (for reports; the game itself asks getHighestScore).
    int peekHighestScore() const { return highestScore; }

    void addScoreBy(int points) { score += points; }
    void addCurrentEnemyCountBy(int delta) { currentEnemyCount += delta; }
    void addEnemyAKilled(int n) { enemyAKilled += n; }
    void addEnemyBKilled(int n) { enemyBKilled += n; }
    void addEnemyCKilled(int n) { enemyCKilled += n; }
    void addEnemyDKilled(int n) { enemyDKilled += n; }

    /// A new game: choose-stage on, not over, 3 lives, stage 1, score 0. Stage counters and the
    /// high score stay.
    void resetGame();
    /// A new stage: kills 0, quota 20, none on the field. Everything else stays.
    void resetLevel();

private:
    GameManager();

    bool over = false;
    int enemyRemain = 20;
    int currentEnemyCount = 0;
    int enemyAKilled = 0;
    int enemyBKilled = 0;
    int enemyCKilled = 0;
    int enemyDKilled = 0;
    int score = 0;
    bool chooseLevel = true;
    int lives = 3;
    int level = 1;
    const int maxLevel = 35;
    int highestScore = 20000;
};
