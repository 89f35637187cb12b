// Small helpers shared by the tests that run the configuration chain against test servers.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

namespace testsupport {

/// `text` with every `from` replaced by `to` (the "$WEB" address placeholder of route tables).
inline std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

/// The bytes of a sample icon of the development server (tools/config-server/icons/<name>): a
/// real PNG, since only bodies the game can show are written as icons.
inline std::string sampleIcon(const std::string& name) {
    std::ifstream in(std::string(FORTVALE_SOURCE_DIR) + "/tools/config-server/icons/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace testsupport
