#include "engine/net/JsonReader.h"

#include "engine/base/Log.h"

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>
#include <rapidjson/stream.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace engine {
namespace {

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsIgnoreCase(const rapidjson::Value& name, const char* key, std::size_t keyLength) {
    if (name.GetStringLength() != keyLength) return false;
    const char* text = name.GetString();
    for (std::size_t i = 0; i < keyLength; ++i)
        if (lowerAscii(text[i]) != lowerAscii(key[i])) return false;
    return true;
}

const char* typeName(const rapidjson::Value& value) {
    switch (value.GetType()) {
        case rapidjson::kNullType: return "null";
        case rapidjson::kFalseType:
        case rapidjson::kTrueType: return "a boolean";
        case rapidjson::kObjectType: return "an object";
        case rapidjson::kArrayType: return "an array";
        case rapidjson::kStringType: return "a string";
        case rapidjson::kNumberType: return "a number";
    }
    return "unknown";
}

// Forwards the reader's events to the document, stopping the parse when arrays and objects nest
// deeper than JsonReader::MAX_DEPTH.
struct DepthLimitedHandler {
    explicit DepthLimitedHandler(rapidjson::Document& target) : document(target) {}
    rapidjson::Document& document;
    int depth = 0;
    bool tooDeep = false;

    bool enter() {
        if (++depth <= JsonReader::MAX_DEPTH) return true;
        tooDeep = true;
        return false;
    }
    bool Null() { return document.Null(); }
    bool Bool(bool b) { return document.Bool(b); }
    bool Int(int i) { return document.Int(i); }
    bool Uint(unsigned u) { return document.Uint(u); }
    bool Int64(int64_t i) { return document.Int64(i); }
    bool Uint64(uint64_t u) { return document.Uint64(u); }
    bool Double(double d) { return document.Double(d); }
    bool RawNumber(const char* text, rapidjson::SizeType length, bool copy) { return document.RawNumber(text, length, copy); }
    bool String(const char* text, rapidjson::SizeType length, bool copy) { return document.String(text, length, copy); }
    bool Key(const char* text, rapidjson::SizeType length, bool copy) { return document.Key(text, length, copy); }
    bool StartObject() { return enter() && document.StartObject(); }
    bool EndObject(rapidjson::SizeType members) {
        --depth;
        return document.EndObject(members);
    }
    bool StartArray() { return enter() && document.StartArray(); }
    bool EndArray(rapidjson::SizeType elements) {
        --depth;
        return document.EndArray(elements);
    }
};

void warnType(const char* key, const rapidjson::Value& value, const char* expected) {
    ENGINE_LOG_WARNING("JSON member \"%s\" is %s, expected %s; using the default", key, typeName(value), expected);
}

}  // namespace

bool JsonReader::parse(const char* text, rapidjson::Document& document, const char* what) {
    // The reader runs iteratively (no recursion on the call stack) and the handler refuses to go
    // deeper than MAX_DEPTH, so that neither parsing nor anything that later walks the tree
    // recursively can exhaust the stack.
    rapidjson::StringStream stream(text ? text : "");
    DepthLimitedHandler handler(document);
    rapidjson::Reader reader;
    rapidjson::ParseResult result;
    auto generate = [&](rapidjson::Document&) {
        result = reader.Parse<rapidjson::kParseIterativeFlag>(stream, handler);
        return !result.IsError();
    };
    document.SetNull();
    document.Populate(generate);
    if (result.IsError()) {
        document.SetNull();
        if (handler.tooDeep) {
            ENGINE_LOG_ERROR("JSON parse error in %s at offset %zu: nested deeper than %d levels",
                             what ? what : "JSON text", result.Offset(), MAX_DEPTH);
        } else {
            ENGINE_LOG_ERROR("JSON parse error in %s at offset %zu: %s", what ? what : "JSON text", result.Offset(),
                             rapidjson::GetParseError_En(result.Code()));
        }
        return false;
    }
    return true;
}

bool JsonReader::parse(const std::string& text, rapidjson::Document& document, const char* what) {
    return parse(text.c_str(), document, what);
}

const rapidjson::Value* JsonReader::findMemberIgnoreCase(const rapidjson::Value& object, const char* key) {
    if (!object.IsObject() || !key) return nullptr;
    std::size_t keyLength = std::strlen(key);
    for (auto member = object.MemberBegin(); member != object.MemberEnd(); ++member)
        if (equalsIgnoreCase(member->name, key, keyLength)) return &member->value;
    return nullptr;
}

int JsonReader::getInt(const rapidjson::Value& object, const char* key, int fallback) {
    const rapidjson::Value* value = findMemberIgnoreCase(object, key);
    if (!value) return fallback;
    if (value->IsInt()) return value->GetInt();
    if (!value->IsNumber()) {
        warnType(key, *value, "a number");
        return fallback;
    }
    if (value->IsInt64() || value->IsUint64()) {
        ENGINE_LOG_WARNING("JSON member \"%s\" is outside the int range; using the default", key);
        return fallback;
    }
    double number = value->GetDouble();
    double truncated = std::trunc(number);
    if (!std::isfinite(number) || truncated < static_cast<double>(std::numeric_limits<int>::min()) ||
        truncated > static_cast<double>(std::numeric_limits<int>::max())) {
        ENGINE_LOG_WARNING("JSON member \"%s\" is outside the int range; using the default", key);
        return fallback;
    }
    if (truncated != number) {
        ENGINE_LOG_WARNING("JSON member \"%s\" is %g, not a whole number; read as %d", key, number,
                           static_cast<int>(truncated));
    }
    return static_cast<int>(truncated);
}

double JsonReader::getNumber(const rapidjson::Value& object, const char* key, double fallback) {
    const rapidjson::Value* value = findMemberIgnoreCase(object, key);
    if (!value) return fallback;
    if (!value->IsNumber()) {
        warnType(key, *value, "a number");
        return fallback;
    }
    return value->GetDouble();
}

std::string JsonReader::getString(const rapidjson::Value& object, const char* key, const std::string& fallback) {
    const rapidjson::Value* value = findMemberIgnoreCase(object, key);
    if (!value) return fallback;
    if (!value->IsString()) {
        warnType(key, *value, "a string");
        return fallback;
    }
    return std::string(value->GetString(), value->GetStringLength());
}

bool JsonReader::getBool(const rapidjson::Value& object, const char* key, bool fallback) {
    const rapidjson::Value* value = findMemberIgnoreCase(object, key);
    if (!value) return fallback;
    if (!value->IsBool()) {
        warnType(key, *value, "a boolean");
        return fallback;
    }
    return value->GetBool();
}

const rapidjson::Value* JsonReader::getArray(const rapidjson::Value& object, const char* key) {
    const rapidjson::Value* value = findMemberIgnoreCase(object, key);
    if (!value) return nullptr;
    if (!value->IsArray()) {
        warnType(key, *value, "an array");
        return nullptr;
    }
    return value;
}

}  // namespace engine
