/*
 * Converts a stored variant to the type a caller asks for. Scalar reads switch on the current type
 * and fall back to false, 0 or an empty string for none, vectors and maps. Container reads return
 * references: on a mismatch the const ones point to a shared empty container, while the mutable
 * ones first turn the value itself into an empty container.
 */
#include "engine/base/Value.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>

namespace engine {

const Value Value::Null;

Value::Value(double v) {
    // NaN fails both comparisons below and would be stored unclamped, so it becomes 0 first.
    if (std::isnan(v)) v = 0.0;
    _data = static_cast<float>(v > FLT_MAX ? FLT_MAX : v < -FLT_MAX ? -FLT_MAX : v);
}

namespace {
const ValueVector emptyVector;
const ValueMap emptyMap;
}  // namespace

bool Value::asBool() const {
    switch (getType()) {
        case Type::BOOLEAN: return std::get<bool>(_data);
        case Type::INTEGER: return std::get<int>(_data) != 0;
        case Type::FLOAT: return std::get<float>(_data) != 0.f;
        case Type::STRING: {
            const std::string& s = std::get<std::string>(_data);
            // atof reads a leading number, so "0.5" and "2x" are true, while "0", "no" and "True"
            // are false.
            return s == "true" || s == "yes" || s == "YES" || std::atof(s.c_str()) != 0.0;
        }
        default: return false;
    }
}

int Value::asInt() const {
    switch (getType()) {
        case Type::BOOLEAN: return std::get<bool>(_data) ? 1 : 0;
        case Type::INTEGER: return std::get<int>(_data);
        case Type::FLOAT: {
            // Out-of-range floats saturate instead of converting with undefined behaviour.
            float f = std::get<float>(_data);
            if (std::isnan(f)) return 0;
            // INT_MAX rounds up to 2147483648 as a float, which no longer fits an int, hence >=
            // and not >.
            if (f >= static_cast<float>(INT_MAX)) return INT_MAX;
            if (f <= static_cast<float>(INT_MIN)) return INT_MIN;
            return static_cast<int>(f);
        }
        case Type::STRING: {
            // Parsing stops at the first non-digit: "12abc" gives 12 and "abc" gives 0. The clamp
            // below matters where long is wider than int.
            long n = std::strtol(std::get<std::string>(_data).c_str(), nullptr, 10);
            return n > INT_MAX ? INT_MAX : n < INT_MIN ? INT_MIN : static_cast<int>(n);
        }
        default: return 0;
    }
}

float Value::asFloat() const {
    switch (getType()) {
        case Type::BOOLEAN: return std::get<bool>(_data) ? 1.f : 0.f;
        case Type::INTEGER: return static_cast<float>(std::get<int>(_data));
        case Type::FLOAT: return std::get<float>(_data);
        case Type::STRING: return std::strtof(std::get<std::string>(_data).c_str(), nullptr);
        default: return 0.f;
    }
}

std::string Value::asString() const {
    switch (getType()) {
        case Type::BOOLEAN: return std::get<bool>(_data) ? "true" : "false";
        case Type::INTEGER: return std::to_string(std::get<int>(_data));
        case Type::FLOAT: {
            char buffer[32];
            // Six significant digits at most: 1234567 becomes "1.23457e+06".
            std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(std::get<float>(_data)));
            return buffer;
        }
        case Type::STRING: return std::get<std::string>(_data);
        default: return "";
    }
}

const ValueVector& Value::asValueVector() const {
    if (auto* v = std::get_if<ValueVector>(&_data)) return *v;
    return emptyVector;
}

const ValueMap& Value::asValueMap() const {
    if (auto* m = std::get_if<ValueMap>(&_data)) return *m;
    return emptyMap;
}

ValueVector& Value::asValueVector() {
    // Whatever else was held is discarded; an existing vector keeps its elements.
    if (!std::holds_alternative<ValueVector>(_data)) _data = ValueVector{};
    return std::get<ValueVector>(_data);
}

ValueMap& Value::asValueMap() {
    if (!std::holds_alternative<ValueMap>(_data)) _data = ValueMap{};
    return std::get<ValueMap>(_data);
}

}  // namespace engine
