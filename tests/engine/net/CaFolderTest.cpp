// The CA folder chosen on Android: the first candidate that is a folder with a certificate in it.
#include "engine/net/CaFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/TempFolder.h"

namespace engine {
namespace {

class CaFolderTest : public testing::TempFolderTest {
protected:
    // The two folders a device may have, named as on the device, inside the test's folder.
    std::string updatable() const { return path("apex/com.android.conscrypt/cacerts"); }
    std::string systemImage() const { return path("system/etc/security/cacerts"); }
    void addCertificate(const std::string& folder) const {
        writeFile(folder.substr(_root.size()) + "/5ad8a5d6.0", "-----BEGIN CERTIFICATE-----\n");
    }
};

TEST_F(CaFolderTest, TheUpdatableFolderWinsWhenBothHoldCertificates) {
    addCertificate(updatable());
    addCertificate(systemImage());
    EXPECT_EQ(firstCaFolder({updatable(), systemImage()}), updatable());
}

TEST_F(CaFolderTest, TheSystemImageFolderIsTakenWhenTheUpdatableOneIsMissingOrEmpty) {
    addCertificate(systemImage());
    EXPECT_EQ(firstCaFolder({updatable(), systemImage()}), systemImage());
    std::filesystem::create_directories(updatable());
    EXPECT_EQ(firstCaFolder({updatable(), systemImage()}), systemImage());
}

TEST_F(CaFolderTest, AFileOrASubfolderIsNoCaFolder) {
    writeFile("apex/com.android.conscrypt/cacerts", "not a folder");
    std::filesystem::create_directories(systemImage() + "/nested");
    EXPECT_EQ(firstCaFolder({updatable(), systemImage()}), "");
}

TEST_F(CaFolderTest, NoCandidateMeansNoFolder) {
    EXPECT_EQ(firstCaFolder({}), "");
    EXPECT_EQ(firstCaFolder({updatable(), systemImage()}), "");
}

}  // namespace
}  // namespace engine
