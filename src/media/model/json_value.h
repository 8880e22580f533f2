// A small JSON reader for checking model files before the importer reads them. The nesting depth
// is measured without recursion first, so a file nested deeper than the limit is refused before
// anything is built from it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pinwall {

struct JsonValue {
    enum class Type { Null, Bool, Number, String, Array, Object };
    Type type = Type::Null;
    bool boolean = false;
    double number = 0;
    std::string string;
    std::vector<JsonValue> items;   // Array elements, or Object member values in file order
    std::vector<std::string> keys;  // Object member names, one for each of items

    bool IsNumber() const { return type == Type::Number; }
    bool IsArray() const { return type == Type::Array; }
    bool IsObject() const { return type == Type::Object; }
    bool IsString() const { return type == Type::String; }
    // The member named key of an object (the first of that name); null for anything else.
    const JsonValue* Get(std::string_view key) const;
};

// The deepest nesting of arrays and objects in text (0 for a bare value), not counting brackets
// inside strings. Stops counting once the depth passes limit and returns limit + 1.
size_t JsonNestingDepth(std::string_view text, size_t limit);

// Parses one JSON document (surrounding white space allowed). Nothing when the text is not
// well-formed JSON or is nested deeper than maxDepth.
std::optional<JsonValue> ParseJson(std::string_view text, size_t maxDepth);

// The value as compact JSON text that ParseJson reads back as the same value. Whole numbers are
// written without a fraction; numbers too large for a double are written as 1e999.
std::string WriteJson(const JsonValue& value);

}  // namespace pinwall
