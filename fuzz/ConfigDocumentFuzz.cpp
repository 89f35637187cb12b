// Reading a configuration document the way the loading scene does: the body up to its first zero
// byte, then the document into the context. Checks that nothing but an accepted document changes
// the context, that every listed game has its icon address pending, and that no icon name taken
// from the document can become a path outside the writable folder or an address of another kind.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "BuildSettings.h"
#include "Context.h"
#include "GameAds.h"
#include "MyUtils.h"
#include "engine/base/Log.h"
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

void checkIcon(const std::string& url, const std::string& writable) {
    std::string path = MyUtils::iconFilePath(url);
    if (!path.empty()) {
        check(path.compare(0, writable.size(), writable) == 0);
        std::string name = path.substr(writable.size());
        check(name == MyUtils::base_name(url) && MyUtils::isSafeFileName(name));
        check(name.find('/') == std::string::npos && name.find('\\') == std::string::npos);
        check(name != "." && name != ".." && name.find('\0') == std::string::npos);
    }
    if (MyUtils::isFetchableUrl(url)) {
        for (char c : url) check(static_cast<unsigned char>(c) > 0x20 && c != 0x7f);
        std::string scheme = url.substr(0, url.find(':'));
        for (char& c : scheme) c = static_cast<char>(c | 0x20);
        check(scheme == "http" || scheme == "https");
    }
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
    if (result != MyUtils::ConfigResult::ACCEPTED) {
        check(hasDefaults(context) && pending.empty());
        return 0;
    }
    check(context.listGame.size() == pending.size());
    const std::string writable = engine::FileUtils::getInstance()->getWritablePath();
    for (size_t i = 0; i < pending.size(); ++i) {
        check(context.listGame[i]->getIcon() == pending[i]);
        check(context.listGame[i]->getNameIcon() == MyUtils::base_name(pending[i]));
        checkIcon(pending[i], writable);
    }
    // The request query stays one query whatever the device identifier holds.
    std::string query = MyUtils::formatRequestParams("p", text.substr(0, 64));
    std::string device = query.substr(query.find("&di=") + 4);
    check(device.size() >= 5 && device.compare(device.size() - 5, 5, "&dt=1") == 0);
    check(device.substr(0, device.size() - 5).find_first_of("&=#? /") == std::string::npos);
    return 0;
}
