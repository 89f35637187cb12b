// A generic value (none, bool, int, float, string, vector, map): what property lists, tile
// properties and user defaults are read into. Reads convert between scalar types and never throw.
#pragma once

#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace engine {

class Value;
using ValueVector = std::vector<Value>;
using ValueMap = std::unordered_map<std::string, Value>;

class Value {
public:
    enum class Type { NONE, BOOLEAN, INTEGER, FLOAT, STRING, VECTOR, MAP };

    Value() = default;
    explicit Value(bool v) : _data(v) {}
    explicit Value(int v) : _data(v) {}
    explicit Value(float v) : _data(v) {}
    /// Doubles beyond the float range are clamped to it.
    explicit Value(double v);
    explicit Value(const char* v) : _data(std::string(v ? v : "")) {}
    explicit Value(std::string v) : _data(std::move(v)) {}
    explicit Value(ValueVector v) : _data(std::move(v)) {}
    explicit Value(ValueMap v) : _data(std::move(v)) {}

    Type getType() const { return static_cast<Type>(_data.index()); }
    bool isNull() const { return getType() == Type::NONE; }

    /// Scalars convert: numbers are true when non-zero, strings "true"/"yes"/non-zero numbers.
    bool asBool() const;
    int asInt() const;
    float asFloat() const;
    std::string asString() const;

    /// The contained vector or map; an empty one for any other type.
    const ValueVector& asValueVector() const;
    const ValueMap& asValueMap() const;
    /// Mutable access for building documents: a value of another type becomes an empty one first.
    ValueVector& asValueVector();
    ValueMap& asValueMap();

    bool operator==(const Value& o) const { return _data == o._data; }
    bool operator!=(const Value& o) const { return !(*this == o); }

    static const Value Null;

private:
    std::variant<std::monostate, bool, int, float, std::string, ValueVector, ValueMap> _data;
};

}  // namespace engine
