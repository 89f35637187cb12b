// A fresh folder per test that is also the writable folder, with FileUtils' search paths and the
// user-defaults instance put back afterwards; log lines are captured for the test to check.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/UserDefault.h"

namespace engine::testing {

class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "fortvale-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        _root = pattern + "/";
        FileUtils* files = FileUtils::getInstance();
        _savedSearchPaths = files->getSearchPaths();
        files->setSearchPaths({});
        files->setWritablePath(_root + "writable");
        UserDefault::destroyInstance();
        Log::clearCaptured();
        Log::startCapture();
    }

    void TearDown() override {
        Log::stopCapture();
        Log::clearCaptured();
        UserDefault::destroyInstance();
        FileUtils* files = FileUtils::getInstance();
        files->setSearchPaths(_savedSearchPaths);
        std::error_code ignored;
        std::filesystem::permissions(_root, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(_root, ignored);
    }

    /// Absolute path of `relative` inside the test's folder.
    std::string path(const std::string& relative) const { return _root + relative; }

    /// Writes `content` to `relative` (creating folders), bypassing the code under test.
    std::string writeFile(const std::string& relative, const std::string& content) const {
        std::filesystem::path full = _root + relative;
        std::filesystem::create_directories(full.parent_path());
        std::ofstream(full, std::ios::binary) << content;
        return full.string();
    }

    static std::string readFile(const std::string& fullPath) {
        std::ifstream in(fullPath, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    /// Names of the entries of a folder, to see that no temporary file was left behind.
    static std::vector<std::string> listFolder(const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string _root;  // ends in '/'

private:
    std::vector<std::string> _savedSearchPaths;
};

}  // namespace engine::testing
