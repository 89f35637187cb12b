// Arbitrary bytes into the property-list reader: it must never crash or hang, and a document it
// accepts must be whole, with no value left unset anywhere in the tree.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/Log.h"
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
    return 0;
}
