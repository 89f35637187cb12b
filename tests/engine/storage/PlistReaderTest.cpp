/*
 * Feeds property lists, as files and as memory buffers, to FileUtils and to PlistReader::parse,
 * and compares the Value trees that come back. A good document must yield exact types and values.
 * The FileUtils loaders answer a bad one with an empty container and a single captured log line,
 * so the failure tests check both. Log capture is shared state, and loops that count lines clear
 * it before each input.
 */
#include <gtest/gtest.h>

#include <climits>

#include "support/TempFolder.h"
#include "engine/storage/PlistReader.h"

namespace engine {
namespace {

using testing::TempFolderTest;

const std::string SAMPLE = std::string(FORTVALE_TEST_DATA_DIR) + "/storage/all_types.plist";

// Supplies the XML prolog and the plist element, so a case holds only the part under test. An
// empty body gives a plist element without a value, which is itself one of the malformed cases.
std::string wrap(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>";
}

class PlistReaderTest : public TempFolderTest {
protected:
    FileUtils* files = FileUtils::getInstance();
};

TEST_F(PlistReaderTest, ReadsNestedContainersAndEveryScalarType) {
    ValueMap map = files->getValueMapFromFile(SAMPLE);
    // Eleven scalars plus list, leve1 and nothing make 14, so a dropped or an invented key fails
    // here before the at() calls run.
    ASSERT_EQ(map.size(), 14u);
    EXPECT_EQ(map.at("name"), Value("Tom & Jerry <3>"));
    EXPECT_EQ(map.at("space"), Value(" "));
    EXPECT_EQ(map.at("empty"), Value(""));
    EXPECT_EQ(map.at("count"), Value(-42));
    EXPECT_EQ(map.at("plus"), Value(7));
    EXPECT_EQ(map.at("huge"), Value(INT_MAX));
    EXPECT_EQ(map.at("ratio"), Value(0.25f));
    EXPECT_EQ(map.at("yes"), Value(true));
    EXPECT_EQ(map.at("no"), Value(false));
    EXPECT_EQ(map.at("when"), Value("2024-01-02T03:04:05Z"));
    EXPECT_EQ(map.at("blob"), Value("SGVsbG8sIHdvcmxk"));

    const ValueVector& list = map.at("list").asValueVector();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0], Value(1));
    EXPECT_EQ(list[1], Value("two"));
    EXPECT_EQ(list[2].asValueMap().at("three"), Value(3.5f));
    EXPECT_EQ(list[3].getType(), Value::Type::VECTOR);
    EXPECT_TRUE(list[3].asValueVector().empty());

    EXPECT_EQ(map.at("leve1").asValueMap().at("2"), Value(3));
    EXPECT_EQ(map.at("nothing").getType(), Value::Type::MAP);

    // The clamped integer is the one thing reported.
    ASSERT_EQ(Log::captured().size(), 1u);
    EXPECT_TRUE(Log::capturedContains("99999999999"));
}

TEST_F(PlistReaderTest, ScalarEdgesAreReadOrClampedSafely) {
    struct Case {
        const char* body;
        Value expected;
    };
    // The integers sit on and just past the int range: -2147483648 fits, while -2147483649 is
    // clamped to the same INT_MIN. 3.40282347e38f is the largest finite float, where 1e300 ends
    // up. The string rows cover CDATA kept literally, CR LF reduced to one LF as XML requires, and
    // character references, hex 41 and decimal 66, giving A and B.
    const Case cases[] = {
        {"<integer>2147483647</integer>", Value(INT_MAX)},
        {"<integer>-2147483648</integer>", Value(INT_MIN)},
        {"<integer>-2147483649</integer>", Value(INT_MIN)},
        {"<integer>123456789012345678901234567890</integer>", Value(INT_MAX)},
        {"<real>1e300</real>", Value(3.40282347e38f)},
        {"<real>-1e300</real>", Value(-3.40282347e38f)},
        {"<real> 2 </real>", Value(2.0f)},
        {"<string><![CDATA[a<b]]></string>", Value("a<b")},
        {"<string>line\r\nnext</string>", Value("line\nnext")},
        {"<string>&#x41;&#66;</string>", Value("AB")},
    };
    for (const Case& c : cases) {
        // The array gives the bare scalar a container to sit in, and parse itself accepts an array
        // root, so the value is read back at index 0.
        std::string document = wrap(std::string("<array>") + c.body + "</array>");
        PlistReader::Result result = PlistReader::parse(document.data(), document.size());
        ASSERT_TRUE(result.ok) << c.body << ": " << result.error;
        ASSERT_EQ(result.root.asValueVector().size(), 1u) << c.body;
        EXPECT_EQ(result.root.asValueVector()[0], c.expected) << c.body << " gave " << result.root.asValueVector()[0].asString();
    }
}

TEST_F(PlistReaderTest, MalformedDocumentsGiveAnEmptyMapAndOneLine) {
    std::string deep;
    // Equal numbers of opening and closing tags keep this well-formed, so the depth limit is the
    // only reason to refuse it.
    for (int i = 0; i < PlistReader::MAX_DEPTH + 10; ++i) deep += "<array>";
    for (int i = 0; i < PlistReader::MAX_DEPTH + 10; ++i) deep += "</array>";
    struct Case {
        const char* name;
        std::string document;
    };
    // An array or string root is a well-formed plist; it belongs here because the call below asks
    // for a map. The last row puts its fault three containers down, and the outer dict still comes
    // back empty rather than partly filled.
    const Case cases[] = {
        {"empty", ""},
        {"not XML", "just text"},
        {"unclosed element", wrap("<dict><key>a</key><string>b</dict>")},
        {"mismatched close", "<plist><dict></array></plist>"},
        {"key without value", wrap("<dict><key>a</key></dict>")},
        {"two keys in a row", wrap("<dict><key>a</key><key>b</key><true/></dict>")},
        {"value without key", wrap("<dict><string>b</string></dict>")},
        {"unknown element", wrap("<dict><key>a</key><number>1</number></dict>")},
        {"integer not a number", wrap("<dict><key>a</key><integer>12abc</integer></dict>")},
        {"integer only a sign", wrap("<dict><key>a</key><integer>-</integer></dict>")},
        {"empty integer", wrap("<dict><key>a</key><integer/></dict>")},
        {"real not a number", wrap("<dict><key>a</key><real>1.5.5</real></dict>")},
        {"true with content", wrap("<dict><key>a</key><true>no</true></dict>")},
        {"text between entries", wrap("<dict>stray<key>a</key><true/></dict>")},
        {"element in a string", wrap("<dict><key>a</key><string>x<b/></string></dict>")},
        {"element in a key", wrap("<dict><key>a<b/></key><true/></dict>")},
        {"two values in plist", wrap("<dict/><dict/>")},
        {"no value in plist", wrap("")},
        {"two top-level elements", "<plist><dict/></plist><plist><dict/></plist>"},
        {"other top-level element", "<html><dict/></html>"},
        {"root is an array", wrap("<array><string>a</string></array>")},
        {"root is a string", wrap("<string>a</string>")},
        {"nested too deeply", wrap("<dict><key>a</key>" + deep + "</dict>")},
        {"bad value deep inside", wrap("<dict><key>a</key><array><dict><key>b</key><integer>x</integer></dict></array></dict>")},
    };
    for (const Case& c : cases) {
        Log::clearCaptured();
        ValueMap map = files->getValueMapFromData(c.document.data(), c.document.size());
        EXPECT_TRUE(map.empty()) << c.name;
        EXPECT_EQ(Log::captured().size(), 1u) << c.name;
    }
}

TEST_F(PlistReaderTest, ATruncatedFileGivesNothingAndNamesTheFile) {
    std::string whole = readFile(SAMPLE);
    // With more than 200 bytes the fractional cuts land well inside the text, and size() - 12
    // cannot wrap below zero.
    ASSERT_GT(whole.size(), 200u);
    for (size_t length : {size_t(0), size_t(10), whole.size() / 3, whole.size() / 2, whole.size() - 12}) {
        std::string file = writeFile("cut.plist", whole.substr(0, length));
        Log::clearCaptured();
        EXPECT_TRUE(files->getValueMapFromFile(file).empty()) << length;
        ASSERT_EQ(Log::captured().size(), 1u) << length;
        EXPECT_TRUE(Log::capturedContains("cut.plist")) << length;
    }
}

TEST_F(PlistReaderTest, FilesAreFoundThroughSearchPathsAndTheRootKindIsChecked) {
    writeFile("res/AI/AI.plist", wrap("<dict><key>leve1</key><dict><key>1</key><integer>2</integer></dict></dict>"));
    writeFile("res/list.plist", wrap("<array><integer>5</integer><string>x</string></array>"));
    // No plist element surrounds this dict; the loader takes it as the root all the same.
    writeFile("res/bare.plist", "<dict><key>k</key><string>v</string></dict>");
    files->setSearchPaths({path("res")});

    EXPECT_EQ(files->getValueMapFromFile("AI/AI.plist").at("leve1").asValueMap().at("1"), Value(2));
    EXPECT_EQ(files->getValueVectorFromFile("list.plist"), (ValueVector{Value(5), Value("x")}));
    EXPECT_EQ(files->getValueMapFromFile("bare.plist").at("k"), Value("v"));
    // An empty log here also makes sure that indexes 0 to 2 below belong to the three failing
    // loads.
    EXPECT_TRUE(Log::captured().empty());

    // Asking for the wrong root kind gives an empty container, just as a missing file does, with
    // one line for each that holds the name as it was passed.
    EXPECT_TRUE(files->getValueMapFromFile("list.plist").empty());
    EXPECT_TRUE(files->getValueVectorFromFile("AI/AI.plist").empty());
    EXPECT_TRUE(files->getValueMapFromFile("missing.plist").empty());
    ASSERT_EQ(Log::captured().size(), 3u);
    EXPECT_NE(Log::captured()[0].find("list.plist"), std::string::npos);
    EXPECT_NE(Log::captured()[1].find("AI/AI.plist"), std::string::npos);
    EXPECT_NE(Log::captured()[2].find("missing.plist"), std::string::npos);
}

TEST_F(PlistReaderTest, DocumentTypeDeclarationsAreNeverExpanded) {
    // The internal subset declares boom, so an expanding parser would store BOOM; the expected
    // value is the reference itself.
    std::string document =
        "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY boom \"BOOM\">]>"
        "<plist><dict><key>a</key><string>&boom;</string></dict></plist>";
    ValueMap map = files->getValueMapFromData(document.data(), document.size());
    ASSERT_EQ(map.count("a"), 1u);
    EXPECT_EQ(map.at("a"), Value("&boom;"));
}

TEST_F(PlistReaderTest, ALaterRepeatedKeyReplacesTheEarlierValue) {
    std::string document = wrap("<dict><key>a</key><integer>1</integer><key>a</key><integer>2</integer></dict>");
    // A duplicate key is no error for this reader, whereas UserDefault rejects a file that has
    // one.
    EXPECT_EQ(files->getValueMapFromData(document.data(), document.size()), (ValueMap{{"a", Value(2)}}));
}

}  // namespace
}  // namespace engine
