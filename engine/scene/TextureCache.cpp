#include "engine/scene/TextureCache.h"

#include <vector>

#include "engine/base/Log.h"
#include "engine/scene/ImageDecoder.h"
#include "engine/scene/Texture2D.h"
#include "engine/storage/FileUtils.h"

namespace engine {

TextureCache* TextureCache::getInstance() {
    static TextureCache cache;
    return &cache;
}

TextureCache::~TextureCache() { removeAllTextures(); }

Texture2D* TextureCache::addImage(const std::string& fileName) {
    // Most calls ask again for a name already loaded: answer those without building a path.
    FileUtils* files = FileUtils::getInstance();
    if (_namesGeneration != files->getPathGeneration()) {
        _byName.clear();
        _namesGeneration = files->getPathGeneration();
    }
    auto named = _byName.find(fileName);
    if (named != _byName.end()) return named->second;
    Texture2D* texture = load(fileName);
    if (texture) _byName.emplace(fileName, texture);
    return texture;
}

Texture2D* TextureCache::load(const std::string& fileName) {
    std::string path = FileUtils::getInstance()->fullPathForFilename(fileName);
    const std::string& key = path.empty() ? fileName : path;
    auto found = _textures.find(key);
    if (found != _textures.end()) return found->second;
    if (path.empty()) {
        // One line per missing name, not one per frame that asks for it.
        if (_reportedMissing.insert(fileName).second) ENGINE_LOG_ERROR("Image not found: '%s'", fileName.c_str());
        return nullptr;
    }
    std::vector<uint8_t> bytes;
    if (!FileUtils::getInstance()->getContents(path, bytes)) {
        if (_reportedMissing.insert(fileName).second) ENGINE_LOG_ERROR("Image '%s' cannot be read", fileName.c_str());
        return nullptr;
    }
    // One line per file, like a missing one; the decoder says why.
    SDL_Surface* surface = ImageDecoder::decode(bytes.data(), bytes.size(), fileName, _reportedMissing.count(fileName) == 0);
    if (!surface) {
        _reportedMissing.insert(fileName);
        return nullptr;
    }
    Texture2D* texture = Texture2D::createWithSurface(surface, fileName);
    if (!texture) return nullptr;
    texture->retain();
    _textures[key] = texture;
    return texture;
}

void TextureCache::removeAllTextures() {
    for (auto& entry : _textures) entry.second->release();
    _textures.clear();
    _byName.clear();
    _reportedMissing.clear();
}

}  // namespace engine
