// Reading a configuration document the way the loading scene does: the body up to its first zero
// byte, then the document into the context, and the same body as a backup-link document. Checks
// that nothing but an accepted document changes the context, that the games and icons stay within
// their caps with each icon address pending once, that no icon name taken from the document can
// become a path outside the writable folder or an address of another kind, and that nesting
// beyond the reader's limit is refused rather than followed (scripts/fuzz lets inputs grow far
// past that depth: fuzz/ConfigDocumentFuzz.options).
#include <algorithm>
#include <cstddef>
#include <utility>
#include <cstdint>
#include <string>
#include <vector>

#include "BuildSettings.h"
#include "Context.h"
#include "GameAds.h"
#include "MyUtils.h"
#include "engine/base/Log.h"
#include "engine/net/JsonReader.h"
#include "engine/storage/FileUtils.h"

namespace {

void check(bool condition) {
    if (!condition) __builtin_trap();
}

bool hasDefaults(const Context& c) {
    return c.listGame.empty() && c.bannerId == FORTVALE_BANNER_ID && c.interId == FORTVALE_INTER_ID &&
           c.adsType == 0 && c.adsPosition == 0 && c.analyticId == FORTVALE_ANALYTIC_ID && c.plusPackage.empty() &&
           c.country == "UnKnow" && c.ip == "0.0.0.0";
}

// Iterative, so that the check itself copes with whatever the reader lets through.
int depthOf(const rapidjson::Value& root) {
    int deepest = 0;
    std::vector<std::pair<const rapidjson::Value*, int>> stack{{&root, 0}};
    while (!stack.empty()) {
        auto [value, depth] = stack.back();
        stack.pop_back();
        if (value->IsArray() || value->IsObject()) deepest = std::max(deepest, depth + 1);
        if (value->IsArray())
            for (const rapidjson::Value& item : value->GetArray()) stack.push_back({&item, depth + 1});
        if (value->IsObject())
            for (const auto& member : value->GetObject()) stack.push_back({&member.value, depth + 1});
    }
    return deepest;
}

void checkFetchable(const std::string& url);

void checkIcon(const std::string& url, const std::string& writable) {
    std::string path = MyUtils::iconFilePath(url);
    if (!path.empty()) {
        check(path.compare(0, writable.size(), writable) == 0);
        std::string name = path.substr(writable.size());
        check(name == MyUtils::base_name(url) && MyUtils::isSafeFileName(name));
        check(name.find('/') == std::string::npos && name.find('\\') == std::string::npos);
        check(name != "." && name != ".." && name.find('\0') == std::string::npos);
    }
    checkFetchable(url);
}

void checkFetchable(const std::string& url) {
    if (MyUtils::isFetchableUrl(url)) {
        for (char c : url) check(static_cast<unsigned char>(c) > 0x20 && c != 0x7f);
        std::string scheme = url.substr(0, url.find(':'));
        for (char& c : scheme) c = static_cast<char>(c | 0x20);
        check(scheme == "http" || scheme == "https");
    }
}

// The backup-link document: a usable document is never deeper than the limit, and its "url" is
// either refused or a plain web address.
void checkBackupLink(const std::string& text) {
    rapidjson::Document document;
    if (!engine::JsonReader::parse(text, document, "backup-link document")) {
        check(document.IsNull());
        return;
    }
    check(depthOf(document) <= engine::JsonReader::MAX_DEPTH);
    checkFetchable(engine::JsonReader::getString(document, "url", "http://fallback/rest/config"));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::setSink([](engine::LogLevel, const std::string&) {});
    engine::FileUtils::getInstance()->setWritablePath("/tmp/fortvale-config-fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char> body(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + size);
    std::string text = MyUtils::bodyText(body);
    check(text.size() <= size && text.find('\0') == std::string::npos);

    Context& context = *Context::getInstance();
    context.initContext();
    std::vector<std::string> pending;
    MyUtils::ConfigResult result = MyUtils::readConfiguration(text, context, pending);
    checkBackupLink(text);
    if (result != MyUtils::ConfigResult::ACCEPTED) {
        check(hasDefaults(context) && pending.empty());
        return 0;
    }
    check(context.listGame.size() <= MyUtils::kMaxListedGames);
    // Pending: the games' icon addresses in list order, each once, at most the per-start cap.
    std::vector<std::string> expected;
    const std::string writable = engine::FileUtils::getInstance()->getWritablePath();
    for (const GameAds* game : context.listGame) {
        check(game->getNameIcon() == MyUtils::base_name(game->getIcon()));
        checkIcon(game->getIcon(), writable);
        if (expected.size() < MyUtils::kMaxIconsPerStart &&
            std::find(expected.begin(), expected.end(), game->getIcon()) == expected.end())
            expected.push_back(game->getIcon());
    }
    check(pending == expected);
    // The request query stays one query whatever the device identifier holds.
    std::string query = MyUtils::formatRequestParams("p", text.substr(0, 64));
    std::string device = query.substr(query.find("&di=") + 4);
    check(device.size() >= 5 && device.compare(device.size() - 5, 5, "&dt=1") == 0);
    check(device.substr(0, device.size() - 5).find_first_of("&=#? /") == std::string::npos);
    return 0;
}
