// The user-defaults store against a hostile file and arbitrary keys and values. Input: the bytes of
// "UserDefault.xml" up to the first NUL, then operations. Checks that loading keeps a bad file's
// bytes aside (never loses them), and that everything set comes back after a restart, with its type.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <variant>

#include "engine/base/Log.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/UserDefault.h"

namespace {

using engine::UserDefault;

std::string folder;  // the writable folder, on a RAM disk when there is one

void check(bool condition) {
    if (!condition) __builtin_trap();
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : _data(data), _size(size) {}
    bool done() const { return _at >= _size; }
    uint8_t byte() { return _at < _size ? _data[_at++] : 0; }
    std::string bytes(size_t count) {
        count = std::min(count, _size - std::min(_at, _size));
        std::string out(reinterpret_cast<const char*>(_data) + _at, count);
        _at += count;
        return out;
    }

private:
    const uint8_t* _data;
    size_t _size;
    size_t _at = 0;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::setSink([](engine::LogLevel, const std::string&) {});
    std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path().string();
    std::string pattern = base + "/fortvale-fuzz-XXXXXX";
    if (!::mkdtemp(pattern.data())) std::abort();
    folder = pattern + "/";
    engine::FileUtils::getInstance()->setWritablePath(folder);
    // Remove the folder when the fuzzer exits normally (a crash keeps it for inspection).
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint8_t* nul = static_cast<const uint8_t*>(std::memchr(data, 0, size));
    size_t fileSize = nul ? static_cast<size_t>(nul - data) : size;
    std::string content(reinterpret_cast<const char*>(data), fileSize);

    UserDefault::destroyInstance();
    for (const auto& entry : std::filesystem::directory_iterator(folder)) std::filesystem::remove_all(entry.path());
    const std::string file = folder + "UserDefault.xml";
    {
        std::ofstream(file, std::ios::binary) << content;
    }

    UserDefault* loaded = UserDefault::getInstance();
    check(loaded->getFilePath() == file);
    // Either the file was taken as it is, or it was moved aside whole.
    if (std::filesystem::exists(file)) {
        check(readAll(file) == content);
        check(!std::filesystem::exists(file + ".corrupt"));
    } else {
        check(readAll(file + ".corrupt") == content);
    }

    // Operations after the NUL: set values, remembering what each key should read as.
    using Expected = std::variant<bool, int, std::string>;
    std::map<std::string, Expected> expected;
    Reader ops(nul ? nul + 1 : data + size, nul ? size - fileSize - 1 : 0);
    for (int count = 0; count < 32 && !ops.done(); ++count) {
        uint8_t op = ops.byte();
        std::string key = ops.bytes(ops.byte() % 24);
        if (key.find('\0') != std::string::npos) continue;
        UserDefault* store = UserDefault::getInstance();
        switch (op % 3) {
            case 0: {
                bool value = ops.byte() & 1;
                store->setBoolForKey(key, value);
                expected[key] = value;
                break;
            }
            case 1: {
                uint32_t raw = 0;
                for (int i = 0; i < 4; ++i) raw = (raw << 8) | ops.byte();
                int value = static_cast<int>(raw);
                store->setIntegerForKey(key, value);
                expected[key] = value;
                break;
            }
            default: {
                std::string value = ops.bytes(ops.byte());
                store->setStringForKey(key, value);
                if (value.find('\0') == std::string::npos) expected[key] = value;
                break;
            }
        }
    }

    // A restart reads back exactly what was set, from a file that this store wrote itself.
    UserDefault::destroyInstance();
    UserDefault* reopened = UserDefault::getInstance();
    if (!expected.empty()) check(std::filesystem::exists(file));  // our own file is never moved aside
    for (const auto& [key, value] : expected) {
        check(reopened->hasKey(key));
        if (const bool* b = std::get_if<bool>(&value)) check(reopened->getBoolForKey(key, !*b) == *b);
        if (const int* i = std::get_if<int>(&value)) {
            check(reopened->getIntegerForKey(key, *i ^ 1) == *i);
        }
        if (const std::string* s = std::get_if<std::string>(&value)) check(reopened->getStringForKey(key, *s + "x") == *s);
    }
    UserDefault::destroyInstance();
    return 0;
}
