// Arbitrary bytes into the property-list reader: it must never crash or hang, and a document it
// accepts must be whole, with no value left unset anywhere in the tree. A dictionary then goes
// where the game sends its sprite sheet, the sprite-frame cache, with a real texture: every frame
// it keeps has finite geometry within bounds ("{{x,y},{w,h}}" with NaN, inf, huge or negative
// numbers never reaches the renderer's float-to-int conversions), and a sprite can be made of it.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/PlistReader.h"

namespace {

using engine::Value;

void check(bool condition) {
    if (!condition) __builtin_trap();
}

void checkComplete(const Value& value, int depth) {
    check(depth <= engine::PlistReader::MAX_DEPTH + 1);
    check(!value.isNull());
    for (const Value& item : value.asValueVector()) checkComplete(item, depth + 1);
    for (const auto& entry : value.asValueMap()) checkComplete(entry.second, depth + 1);
}

bool bounded(float value) { return std::isfinite(value) && std::fabs(value) <= 16384.f; }

// The fixture texture, found from this file's place in the tree so that the fuzzer may run anywhere.
std::string textureFile() {
    std::string source = __FILE__;
    size_t slash = source.rfind("/fuzz/");
    return (slash == std::string::npos ? std::string(".") : source.substr(0, slash)) + "/tests/data/tmx/tiles.png";
}

void checkSpriteSheet(const engine::ValueMap& sheet) {
    static const std::string texture = textureFile();
    auto* cache = engine::SpriteFrameCache::getInstance();
    if (cache->addSpriteFramesWithDictionary(sheet, texture)) {
        for (const auto& entry : sheet.at("frames").asValueMap()) {
            engine::SpriteFrame* frame = cache->getSpriteFrameByName(entry.first);
            check(frame != nullptr);
            const engine::Rect& rect = frame->getRect();
            check(bounded(rect.origin.x) && bounded(rect.origin.y) && rect.size.width > 0 && rect.size.height > 0 &&
                  bounded(rect.size.width) && bounded(rect.size.height));
            check(bounded(frame->getOffset().x) && bounded(frame->getOffset().y));
            check(bounded(frame->getOriginalSize().width) && bounded(frame->getOriginalSize().height));
            engine::Sprite::createWithSpriteFrame(frame);
        }
    }
    cache->removeSpriteFrames();
    engine::AutoreleasePool::getInstance().clear();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::setSink([](engine::LogLevel, const std::string&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    engine::PlistReader::Result result = engine::PlistReader::parse(text, size);
    if (result.ok) {
        checkComplete(result.root, 0);
    } else {
        check(result.root.isNull());
        check(!result.error.empty());
    }

    // The FileUtils entry point gives all of a dictionary document or nothing.
    engine::ValueMap map = engine::FileUtils::getInstance()->getValueMapFromData(text, size);
    if (result.ok && result.root.getType() == Value::Type::MAP)
        check(map == result.root.asValueMap());
    else
        check(map.empty());
    if (!map.empty()) checkSpriteSheet(map);
    return 0;
}
