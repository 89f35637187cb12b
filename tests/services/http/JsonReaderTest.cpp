// The JSON helpers on documents as the remote configuration sends them: malformed text, keys in
// any letter case with the first occurrence winning, and members of unexpected types.
#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/net/JsonReader.h"

#include <string>

using engine::JsonReader;

namespace {

rapidjson::Document parsed(const std::string& text) {
    rapidjson::Document document;
    EXPECT_TRUE(JsonReader::parse(text, document)) << text;
    return document;
}

class JsonReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::startCapture();
        engine::Log::clearCaptured();
    }
    void TearDown() override { engine::Log::stopCapture(); }
};

struct MalformedCase {
    const char* name;
    std::string text;
    std::size_t offset;
};

class JsonReaderMalformedTest : public JsonReaderTest, public ::testing::WithParamInterface<MalformedCase> {};

TEST_P(JsonReaderMalformedTest, FailsWithOneLineNamingReasonAndOffset) {
    const MalformedCase& c = GetParam();
    rapidjson::Document document;
    EXPECT_FALSE(JsonReader::parse(c.text, document, "configuration"));
    ASSERT_EQ(engine::Log::captured().size(), 1u);
    const std::string& line = engine::Log::captured().front();
    EXPECT_NE(line.find("JSON parse error in configuration at offset " + std::to_string(c.offset) + ": "),
              std::string::npos)
        << line;
    EXPECT_GT(line.size(), line.find(": ") + 2) << "the reason is missing: " << line;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, JsonReaderMalformedTest,
    ::testing::Values(MalformedCase{"empty", "", 0}, MalformedCase{"html_error_page", "<html>404</html>", 0},
                      MalformedCase{"unclosed_object", "{\"code\":1", 9},
                      MalformedCase{"missing_value", "{\"code\":}", 8},
                      MalformedCase{"trailing_comma", "[1,]", 3},
                      MalformedCase{"text_after_document", "{} x", 3},
                      MalformedCase{"only_a_zero_byte", std::string("\0{}", 3), 0}),
    [](const ::testing::TestParamInfo<MalformedCase>& param) { return std::string(param.param.name); });

TEST_F(JsonReaderTest, ReadsCTextUpToTheFirstZeroByte) {
    rapidjson::Document document = parsed(std::string("{\"code\":1}\0{garbage", 19));
    EXPECT_EQ(JsonReader::getInt(document, "code", 0), 1);
    EXPECT_TRUE(engine::Log::captured().empty());
}

TEST_F(JsonReaderTest, FindsMembersInAnyLetterCaseAndTheFirstOccurrenceWins) {
    rapidjson::Document document =
        parsed("{\"CODE\":1,\"code\":2,\"Code\":3,\"co\\u0000de\":4,\"plusPackage\":\"a\",\"PLUSPACKAGE\":\"b\"}");
    for (const char* key : {"code", "CODE", "cOdE"}) {
        const rapidjson::Value* value = JsonReader::findMemberIgnoreCase(document, key);
        ASSERT_NE(value, nullptr) << key;
        EXPECT_EQ(value->GetInt(), 1) << key;
    }
    EXPECT_EQ(JsonReader::findMemberIgnoreCase(document, "cod"), nullptr);
    EXPECT_EQ(JsonReader::findMemberIgnoreCase(document, "co"), nullptr) << "a name with a zero byte is not cut";
    EXPECT_EQ(JsonReader::findMemberIgnoreCase(document, "codes"), nullptr);
    EXPECT_EQ(JsonReader::getString(document, "PlusPackage", ""), "a");
}

TEST_F(JsonReaderTest, LooksUpNothingInValuesThatAreNotObjects) {
    for (const char* text : {"[{\"code\":1}]", "\"code\"", "7", "null"}) {
        rapidjson::Document document = parsed(text);
        EXPECT_EQ(JsonReader::findMemberIgnoreCase(document, "code"), nullptr) << text;
        EXPECT_EQ(JsonReader::getInt(document, "code", -9), -9) << text;
        EXPECT_EQ(JsonReader::getString(document, "code", "d"), "d") << text;
        EXPECT_EQ(JsonReader::getArray(document, "code"), nullptr) << text;
    }
}

struct IntCase {
    const char* name;
    const char* member;  // JSON text of the value of "n"; nullptr leaves "n" out
    int expected;
    bool warns;
};

class JsonReaderIntTest : public JsonReaderTest, public ::testing::WithParamInterface<IntCase> {};

TEST_P(JsonReaderIntTest, ReadsOrFallsBack) {
    const IntCase& c = GetParam();
    std::string text = c.member ? std::string("{\"n\":") + c.member + "}" : "{\"m\":1}";
    rapidjson::Document document = parsed(text);
    EXPECT_EQ(JsonReader::getInt(document, "n", -7), c.expected) << text;
    EXPECT_EQ(engine::Log::capturedContains("\"n\""), c.warns) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Members, JsonReaderIntTest,
    ::testing::Values(IntCase{"integer", "5", 5, false}, IntCase{"negative", "-3", -3, false},
                      IntCase{"int_max", "2147483647", 2147483647, false},
                      IntCase{"whole_double", "2.0", 2, false}, IntCase{"exponent", "1e2", 100, false},
                      IntCase{"fraction_truncated", "2.7", 2, true},
                      IntCase{"negative_fraction_toward_zero", "-2.7", -2, true},
                      IntCase{"small_fraction_is_zero", "0.5", 0, true},
                      IntCase{"above_int_range", "2147483648", -7, true},
                      IntCase{"huge_double", "1e300", -7, true}, IntCase{"uint64", "18446744073709551615", -7, true},
                      IntCase{"numeric_string", "\"5\"", -7, true}, IntCase{"boolean", "true", -7, true},
                      IntCase{"null", "null", -7, true}, IntCase{"array", "[5]", -7, true},
                      IntCase{"absent", nullptr, -7, false}),
    [](const ::testing::TestParamInfo<IntCase>& param) { return std::string(param.param.name); });

TEST_F(JsonReaderTest, ReadsStringsWholeAndFallsBackOnOtherTypes) {
    rapidjson::Document document =
        parsed("{\"s\":\"UnKnow\",\"z\":\"a\\u0000b\",\"n\":12,\"o\":{},\"e\":\"\"}");
    EXPECT_EQ(JsonReader::getString(document, "s", "d"), "UnKnow");
    EXPECT_EQ(JsonReader::getString(document, "z", "d"), std::string("a\0b", 3));
    EXPECT_EQ(JsonReader::getString(document, "e", "d"), "") << "an empty string is a value, not absent";
    EXPECT_EQ(JsonReader::getString(document, "absent", "d"), "d");
    EXPECT_TRUE(engine::Log::captured().empty());
    EXPECT_EQ(JsonReader::getString(document, "n", "d"), "d");
    EXPECT_EQ(JsonReader::getString(document, "o", "d"), "d");
    EXPECT_EQ(engine::Log::captured().size(), 2u);
    EXPECT_TRUE(engine::Log::capturedContains("JSON member \"n\" is a number, expected a string"));
}

TEST_F(JsonReaderTest, ReadsOnlyJsonBooleansAsBooleans) {
    rapidjson::Document document = parsed("{\"t\":true,\"f\":false,\"one\":1,\"text\":\"true\"}");
    EXPECT_TRUE(JsonReader::getBool(document, "t", false));
    EXPECT_FALSE(JsonReader::getBool(document, "f", true));
    EXPECT_FALSE(JsonReader::getBool(document, "one", false));
    EXPECT_TRUE(JsonReader::getBool(document, "text", true));
    EXPECT_TRUE(JsonReader::getBool(document, "absent", true));
}

TEST_F(JsonReaderTest, GivesArraysOnlyWhenTheMemberIsOne) {
    rapidjson::Document document = parsed(
        "{\"MoreGame\":[{\"icon\":\"a.png\"},{\"icon\":\"b.png\"}],\"moregame\":[],\"obj\":{\"x\":1},\"n\":3}");
    const rapidjson::Value* games = JsonReader::getArray(document, "moreGame");
    ASSERT_NE(games, nullptr);
    ASSERT_EQ(games->Size(), 2u) << "the first occurrence, not the later empty one";
    EXPECT_EQ(JsonReader::getString((*games)[1], "ICON", ""), "b.png");
    EXPECT_EQ(JsonReader::getArray(document, "obj"), nullptr);
    EXPECT_EQ(JsonReader::getArray(document, "n"), nullptr);
    EXPECT_EQ(JsonReader::getArray(document, "absent"), nullptr);
}

std::string nested(int depth, const std::string& open, const std::string& inner, const std::string& close) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += open;
    text += inner;
    for (int i = 0; i < depth; ++i) text += close;
    return text;
}

TEST_F(JsonReaderTest, AcceptsNestingUpToTheLimitAndRefusesDeeperAsNotJson) {
    const int limit = JsonReader::MAX_DEPTH;
    struct Case {
        std::string text;
        bool accepted;
    };
    const Case cases[] = {
        {nested(limit, "[", "1", "]"), true},
        {nested(limit, "{\"a\":", "1", "}"), true},
        {nested(limit - 1, "[", "{\"a\":[]}", "]"), false},  // the empty array is level limit + 1
        {nested(limit + 1, "[", "", "]"), false},
        {nested(limit + 1, "{\"a\":", "{}", "}"), false},
        // Two million levels, unclosed: what once overflowed the stack is refused at level 65.
        {"{\"code\":1,\"moreGame\":" + std::string(2000000, '['), false},
    };
    for (const Case& c : cases) {
        engine::Log::clearCaptured();
        rapidjson::Document document;
        EXPECT_EQ(JsonReader::parse(c.text, document, "configuration"), c.accepted) << c.text.substr(0, 80);
        if (c.accepted) continue;
        EXPECT_TRUE(document.IsNull());
        ASSERT_EQ(engine::Log::captured().size(), 1u);
        if (c.text.size() > 1000) {
            EXPECT_TRUE(engine::Log::capturedContains("nested deeper than 64 levels")) << engine::Log::captured().front();
        }
    }
}

TEST_F(JsonReaderTest, ReadsAnyNumberAsANumber) {
    rapidjson::Document document = parsed(R"({"big":-10000000000,"half":0.5,"huge":1e300,"u":18446744073709551615,)"
                                          R"("text":"5","int":3})");
    EXPECT_EQ(JsonReader::getNumber(document, "big", 1), -1e10);
    EXPECT_EQ(JsonReader::getNumber(document, "half", 1), 0.5);
    EXPECT_EQ(JsonReader::getNumber(document, "huge", 1), 1e300);
    EXPECT_GT(JsonReader::getNumber(document, "u", 1), 1.8e19);
    EXPECT_EQ(JsonReader::getNumber(document, "int", 1), 3);
    EXPECT_EQ(JsonReader::getNumber(document, "text", 7), 7) << "a string is not a number";
    EXPECT_EQ(JsonReader::getNumber(document, "absent", 7), 7);
}

}  // namespace
