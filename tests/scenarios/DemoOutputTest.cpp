// The desktop program's terminal while the demo plays a stage: informational lines and above only,
// every debug line in the log file (and on the terminal with --verbose).
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "BuildSettings.h"
#include "support/TempFolder.h"

namespace {

using DemoOutputTest = engine::testing::TempFolderTest;

// Runs a shell command and collects its output until the pipe closes. Only standard output is
// read, so callers add 2>&1 to include errors. A pipe that can't be opened gives an empty string,
// and the exit status is ignored.
std::string run(const std::string& command) {
    std::string output;
    if (std::FILE* pipe = popen(command.c_str(), "r")) {
        std::array<char, 4096> buffer{};
        while (size_t read = std::fread(buffer.data(), 1, buffer.size(), pipe)) output.append(buffer.data(), read);
        pclose(pipe);
    }
    return output;
}

TEST_F(DemoOutputTest, ADemoStageShowsNoDebugLineOnTheTerminalAndLogsThemAllToTheFile) {
    const std::string folder = path("demo");
    std::filesystem::create_directories(folder);
    const std::string program = std::string(FORTVALE_BINARY_DIR) + "/fortvale";
    ASSERT_TRUE(std::filesystem::exists(program)) << program;
    // The data directory lies in the test's temporary folder, which keeps settings of other runs
    // out.
    const std::string common = program + " --demo --no-draw --offline --stages 1 --data-dir " + folder;
    const std::string terminal = run(common + " --log " + folder + "/fortvale.log 2>&1");
    EXPECT_NE(terminal.find("stage 1 (level 1)"), std::string::npos) << terminal.substr(0, 2000);
    EXPECT_EQ(terminal.find("[debug]"), std::string::npos) << terminal.substr(0, 2000);
    std::ifstream log(folder + "/fortvale.log");
    std::stringstream logged;
    logged << log.rdbuf();
    // The spelling must match the logged text letter by letter.
    EXPECT_NE(logged.str().find("[debug] Driection Size"), std::string::npos) << "the log file has the debug lines";

    // This run is limited to 600 frames, because a few debug lines on the terminal are enough.
    const std::string verbose = run(common + " --frames 600 --verbose 2>&1");
    EXPECT_NE(verbose.find("[debug]"), std::string::npos) << verbose.substr(0, 2000);
}

}  // namespace
