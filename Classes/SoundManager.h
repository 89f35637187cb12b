// The one door through which the game plays sound: short effects, fire-and-forget, only while the
// stored sound switch is on. The sound table below names each effect's file.
#pragma once

// The sound table: file names of the effects, at the root of the assets.
extern const char* const EFFECT_SHOOT;
extern const char* const EFFECT_BUZZ_BRICK;
extern const char* const EFFECT_BUZZ_STEEL;
extern const char* const EFFECT_BUZZ_BOSS;
extern const char* const EFFECT_BUZZ_ENEMY;
extern const char* const EFFECT_SHOW_BONUS;
extern const char* const EFFECT_PAUSE;
extern const char* const EFFECT_SOUNDON;
extern const char* const EFFECT_SOUNDOFF;
extern const char* const EFFECT_GAMEOVER;
extern const char* const EFFECT_CLICK;
extern const char* const EFFECT_START;
extern const char* const EFFECT_EAT_BONUS;
extern const char* const EFFECT_PROTECT;

class SoundManager {
public:
    SoundManager() = delete;

    /// Plays `file` once when the stored switch is on (read on every call) and returns the audio
    /// engine's id; returns 0 and plays nothing when it is off.
    static unsigned int playEffect(const char* file);
    /// The stored switch.
    static bool getSoundPlay();
    static void setSoundPlay(bool on);
};
