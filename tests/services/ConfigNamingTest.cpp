// The helpers of the configuration chain that decide what is fetched and where it is written:
// icon-file names, request addresses and the query encoding.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameAds.h"
#include "MyUtils.h"
#include "support/TempFolder.h"

namespace {

using ConfigNamingTest = engine::testing::TempFolderTest;

// Each row gives an address and the file name it must yield. Both slash kinds separate, and a
// query stays part of the name. 255 characters pass and 256 do not. The settings file is refused
// in any letter case and with a suffix.
TEST_F(ConfigNamingTest, IconFileIsTheLastPartOfTheAddressInsideTheWritableFolder) {
    struct Case {
        std::string url;
        std::string name;  // "" when nothing may be written
    };
    const Case cases[] = {
        {"http://h/icons/a.png", "a.png"},
        {"http://h/icons\\b.png", "b.png"},
        {"plain.png", "plain.png"},
        {"http://h/i.png?v=2", "i.png?v=2"},
        {"http://h/icons/", ""},
        {"http://h/.", ""},
        {"http://h/..", ""},
        {"..", ""},
        {std::string("http://h/a\0b.png", 16), ""},
        {"http://h/a\tb.png", ""},
        {"http://h/" + std::string(255, 'n'), std::string(255, 'n')},
        {"http://h/" + std::string(256, 'n'), ""},
        {"http://h/UserDefault.xml", ""},
        {"http://h/userdefault.XML.corrupt", ""},
    };
    const std::string writable = engine::FileUtils::getInstance()->getWritablePath();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // A refused address must give an empty path, not the bare folder, which a caller could
        // mistake for a target.
        EXPECT_EQ(MyUtils::iconFilePath(c.url), c.name.empty() ? "" : writable + c.name);
    }
    EXPECT_EQ(GameAds("n", "p", "http://h/x/y\\z.png", "d").getNameIcon(), "z.png");
    EXPECT_EQ(MyUtils::string_base_name("no-separator"), "no-separator");
}

TEST_F(ConfigNamingTest, OnlyPlainWebAddressesAreFetchable) {
    for (const char* url : {"http://127.0.0.1/x", "https://localhost:8/y?z=1", "HTTP://h/", "HttpS://h"})
        EXPECT_TRUE(MyUtils::isFetchableUrl(url)) << url;
    // Held as std::string because a C string would end at the zero byte; the length 12 keeps it
    // and the b behind it.
    for (const std::string& url : std::vector<std::string>{"file:///etc/passwd", "ftp://h/x", "http://", "http:/h", "//h/x", "", "h/x.png",
                                  "http://h/a b", "http://h/\x7f", std::string("http://h/a\0b", 12), "gopher://h"})
        EXPECT_FALSE(MyUtils::isFetchableUrl(url)) << url;
}

TEST_F(ConfigNamingTest, QueryValuesArePercentEncoded) {
    EXPECT_EQ(MyUtils::formatRequestParams("com.example.app", ""), "lib=1&p=com.example.app&v=1&di=&dt=1");
    // Without encoding, "&dt=0" would add a parameter and "#" would start a fragment. é becomes
    // its UTF-8 bytes C3 A9.
    EXPECT_EQ(MyUtils::formatRequestParams("a b", "x&dt=0#f/é"), "lib=1&p=a%20b&v=1&di=x%26dt%3D0%23f%2F%C3%A9&dt=1");
    EXPECT_EQ(MyUtils::urlEncode("AZaz09-._~"), "AZaz09-._~");
}

// Covers the empty body, a zero byte in front, one in the middle and none at all, where the text
// must not lose its last character.
TEST_F(ConfigNamingTest, BodyTextEndsAtTheFirstZeroByte) {
    EXPECT_EQ(MyUtils::bodyText({}), "");
    EXPECT_EQ(MyUtils::bodyText({'\0', 'a'}), "");
    EXPECT_EQ(MyUtils::bodyText({'a', 'b', '\0', 'c'}), "ab");
    EXPECT_EQ(MyUtils::bodyText({'a', 'b'}), "ab");
}

}  // namespace
