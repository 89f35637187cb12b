// Loads image files once and keeps them: one Texture2D per resolved path, for the whole run.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace engine {

class Texture2D;

class TextureCache {
public:
    static TextureCache* getInstance();

    /// The texture of an image file (PNG or JPEG, at most ImageDecoder::MAX_SIDE pixels a side; the
    /// size is checked before decoding) found through the search paths; nullptr, with one
    /// log line naming the file, when it is missing or not an image.
    Texture2D* addImage(const std::string& fileName);
    void removeAllTextures();

    /// The key for encrypted compressed texture files. Fortvale ships plain PNG/JPEG files, so the
    /// key is kept (as the build setting gives it) but no texture needs it.
    void setEncryptionKey(const std::array<uint32_t, 4>& key) { _encryptionKey = key; }
    const std::array<uint32_t, 4>& getEncryptionKey() const { return _encryptionKey; }

private:
    TextureCache() = default;
    ~TextureCache();
    Texture2D* load(const std::string& fileName);

    std::unordered_map<std::string, Texture2D*> _textures;  // full path -> texture (retained)
    std::unordered_map<std::string, Texture2D*> _byName;    // requested name -> texture in _textures
    unsigned _namesGeneration = 0;                          // FileUtils' path generation _byName is of
    std::unordered_set<std::string> _reportedMissing;
    std::array<uint32_t, 4> _encryptionKey{};
};

}  // namespace engine
