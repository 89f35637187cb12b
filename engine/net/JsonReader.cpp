#include "engine/net/JsonReader.h"

#include "engine/base/Log.h"

#include <rapidjson/error/en.h>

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

void warnType(const char* key, const rapidjson::Value& value, const char* expected) {
    ENGINE_LOG_WARNING("JSON member \"%s\" is %s, expected %s; using the default", key, typeName(value), expected);
}

}  // namespace

bool JsonReader::parse(const char* text, rapidjson::Document& document, const char* what) {
    document.Parse(text ? text : "");
    if (document.HasParseError()) {
        ENGINE_LOG_ERROR("JSON parse error in %s at offset %zu: %s", what ? what : "JSON text",
                         document.GetErrorOffset(), rapidjson::GetParseError_En(document.GetParseError()));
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
