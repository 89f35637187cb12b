/*
 * Defines the effect names and puts the stored sound switch in front of the audio engine. The
 * switch is not cached here: reading and writing it both go through StageManager.
 */
#include "SoundManager.h"

#include "StageManager.h"
#include "engine/audio/AudioEngine.h"

// A const pointer at namespace scope is private to its source file by default; the extern
// declarations in the included header make these visible elsewhere.
const char* const EFFECT_SHOOT = "shoot.mp3";
const char* const EFFECT_BUZZ_BRICK = "buzz_brick.mp3";
const char* const EFFECT_BUZZ_STEEL = "buzz_steel.mp3";
const char* const EFFECT_BUZZ_BOSS = "buzz_boss.mp3";
const char* const EFFECT_BUZZ_ENEMY = "buzz_enemy.mp3";
const char* const EFFECT_SHOW_BONUS = "show_bonus.mp3";
const char* const EFFECT_PAUSE = "pause.mp3";
const char* const EFFECT_SOUNDON = "sndon.mp3";
const char* const EFFECT_SOUNDOFF = "sndoff.mp3";
const char* const EFFECT_GAMEOVER = "gameover.mp3";
const char* const EFFECT_CLICK = "click.mp3";
const char* const EFFECT_START = "startgame.mp3";
const char* const EFFECT_EAT_BONUS = "eat_bonus.mp3";
// The published asset carries this extension; the audio engine sniffs the content, so it loads.
const char* const EFFECT_PROTECT = "protect.np3";

unsigned int SoundManager::playEffect(const char* file) {
    // Tested first, so a muted call never reaches the audio engine.
    if (!StageManager::GetSoundPlay()) return 0;
    return engine::AudioEngine::getInstance()->playEffect(file, false, 1.0f, 0.0f, 1.0f);
}

bool SoundManager::getSoundPlay() { return StageManager::GetSoundPlay(); }

void SoundManager::setSoundPlay(bool on) { StageManager::setSoundPlay(on); }
