// Sound effects through SDL2_mixer: decoded once, cached by full path, played fire-and-forget on
// mixer channels. Without an audio device it stays silent and every call is harmless.
#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct Mix_Chunk;

namespace engine {

/// Engine-thread singleton. Every call before init() initialises on demand.
class AudioEngine {
public:
    static AudioEngine* getInstance();

    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    /// Opens the audio device. With no device (or no working driver) logs one line, returns false
    /// and stays silent until end() and another init(). True when already open.
    bool init();
    /// False after a failed init() (or before any): plays then return 0.
    bool isAudioAvailable() const { return _open; }

    /// Decodes `file` (resolved through FileUtils) into the cache. The format is sniffed from the
    /// content, so MP3 data under an unusual extension loads. A missing or undecodable file is
    /// logged once, naming it; later plays of it return 0.
    void preloadEffect(const std::string& file);
    /// Plays an effect, loading it first if needed. `pan` is -1 (left) to 1 (right); `gain` is 0 to
    /// 1 (the channel's volume). `pitch` is accepted for the callers' sake and ignored: SDL_mixer
    /// has no resampling per channel. Returns a non-zero id, or 0 when nothing plays.
    unsigned int playEffect(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                            float gain = 1.0f);
    /// True while the effect with this id is still sounding.
    bool isEffectPlaying(unsigned int id) const;
    void stopAllEffects();
    /// Stops everything, frees the cache and closes the device; init() may be called again.
    void end();
    /// At process exit: stops every sound and frees the cache but leaves the device open, since
    /// closing it waits for SDL's audio thread (about 60 ms) and the process is about to end.
    /// Leave SDL's audio subsystem running too (SDL_Quit would close the device).
    void endForExit();

private:
    AudioEngine() = default;
    ~AudioEngine();

    Mix_Chunk* chunkFor(const std::string& file);
    Mix_Chunk* load(const std::string& file);
    int freeChannel();

    bool _triedInit = false;
    bool _open = false;
    unsigned int _nextId = 1;
    std::unordered_map<std::string, Mix_Chunk*> _chunks;  // full path -> decoded sound (owned)
    std::unordered_map<std::string, Mix_Chunk*> _byName;  // requested name -> sound in _chunks
    unsigned _namesGeneration = 0;                        // FileUtils' path generation _byName is of
    std::unordered_set<std::string> _failed;              // names already reported as unusable
    struct Channel {
        unsigned int id = 0;  // of the effect started there last
        bool panned = false;  // SDL_mixer's panning effect is on (registering it allocates)
    };
    std::vector<Channel> _channels;  // by channel number, made for every channel at once
};

}  // namespace engine
