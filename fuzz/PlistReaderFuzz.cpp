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

// Equality that takes a NaN for itself: a property list may hold <real>nan</real>.
bool same(const Value& a, const Value& b) {
    if (a.getType() != b.getType()) return false;
    switch (a.getType()) {
        case Value::Type::FLOAT: {
            float x = a.asFloat(), y = b.asFloat();
            return x == y || (std::isnan(x) && std::isnan(y));
        }
        case Value::Type::VECTOR: {
            const engine::ValueVector& x = a.asValueVector();
            const engine::ValueVector& y = b.asValueVector();
            if (x.size() != y.size()) return false;
            for (size_t i = 0; i < x.size(); ++i)
                if (!same(x[i], y[i])) return false;
            return true;
        }
        case Value::Type::MAP: {
            const engine::ValueMap& x = a.asValueMap();
            const engine::ValueMap& y = b.asValueMap();
            if (x.size() != y.size()) return false;
            for (const auto& entry : x) {
                auto found = y.find(entry.first);
                if (found == y.end() || !same(entry.second, found->second)) return false;
            }
            return true;
        }
        default: return a == b;
    }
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
        check(same(Value(map), result.root));
    else
        check(map.empty());
    if (!map.empty()) checkSpriteSheet(map);
    return 0;
}
