#include "media/model/json_value.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace pinwall {

const JsonValue* JsonValue::Get(std::string_view key) const {
    if (type != Type::Object) return nullptr;
    // Both sizes bound the loop because a key is stored before its item. The pointer returned
    // refers into items, so it lasts until items is changed or destroyed.
    for (size_t i = 0; i < keys.size() && i < items.size(); ++i) {
        if (keys[i] == key) return &items[i];
    }
    return nullptr;
}

size_t JsonNestingDepth(std::string_view text, size_t limit) {
    size_t depth = 0, deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skipping the character after a backslash keeps an escaped quote from ending the
            // string: in "a\"[" the bracket is still text and is not counted.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // The two kinds of bracket are counted alike and not matched against each other; text
            // such as [} gets through here and is refused by the parser.
            if (++depth > deepest) deepest = depth;
            if (deepest > limit) return limit + 1;
        } else if ((c == ']' || c == '}') && depth > 0) {
            // A closing bracket at depth 0 is ignored, as the unsigned depth would otherwise wrap
            // round to a huge value.
            --depth;
        }
    }
    return deepest;
}

namespace {

// Recursive descent; the caller has already made sure the nesting is shallow.
struct JsonParser {
    std::string_view text;
    size_t pos = 0;
    size_t maxDepth = 0;

    void SkipSpace() {
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n' || text[pos] == '\r'))
            ++pos;
    }
    // White space is skipped even when c is not found, so a failed Take may still move pos, but
    // never past anything but white space.
    bool Take(char c) {
        SkipSpace();
        if (pos < text.size() && text[pos] == c) {
            ++pos;
            return true;
        }
        return false;
    }
    // Takes word without skipping space first and leaves pos alone on a mismatch. What follows is
    // not looked at: "truex" yields true, and the x left over makes the caller fail.
    bool Word(std::string_view word) {
        if (text.substr(pos, word.size()) != word) return false;
        pos += word.size();
        return true;
    }

    // Splits the code into six-bit groups behind a lead byte that tells the length: U+00E9 gives
    // 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
    static void AppendUtf8(std::string& out, unsigned code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    bool Hex4(unsigned& code) {
        // Subtracting cannot wrap because pos never passes the end of text.
        if (text.size() - pos < 4) return false;
        code = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text[pos++];
            code <<= 4;
            if (c >= '0' && c <= '9')
                code |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f')
                code |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                code |= static_cast<unsigned>(c - 'A' + 10);
            else
                return false;
        }
        return true;
    }

    // Appends to out without clearing it, so callers pass an empty string. Running out of text
    // before the closing quote is a failure.
    bool String(std::string& out) {
        if (pos >= text.size() || text[pos] != '"') return false;
        ++pos;
        while (pos < text.size()) {
            const char c = text[pos++];
            if (c == '"') return true;
            // Without the cast, bytes of 0x80 and up would be negative where char is signed, and
            // UTF-8 text would be refused as control characters.
            if (static_cast<unsigned char>(c) < 0x20) return false;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (pos >= text.size()) return false;
            const char e = text[pos++];
            switch (e) {
                case '"':
                    out += '"';
                    break;
                case '\\':
                    out += '\\';
                    break;
                case '/':
                    out += '/';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    unsigned code = 0;
                    if (!Hex4(code)) return false;
                    if (code >= 0xD800 && code < 0xDC00 && Word("\\u")) {
                        unsigned low = 0;
                        if (!Hex4(low)) return false;
                        if (low >= 0xDC00 && low < 0xE000) code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    }
                    AppendUtf8(out, code);
                    break;
                }
                default:
                    return false;
            }
        }
        return false;
    }

    // Walks the number by hand because strtod alone would also accept forms JSON lacks, such as
    // hexadecimal, "inf" and "nan".
    bool Number(double& out) {
        const size_t start = pos;
        if (pos < text.size() && text[pos] == '-') ++pos;
        const size_t digits = pos;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') ++pos;
        if (pos == digits) return false;
        if (pos < text.size() && text[pos] == '.') {
            ++pos;
            const size_t fraction = pos;
            while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') ++pos;
            if (pos == fraction) return false;
        }
        if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
            ++pos;
            if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
            const size_t exponent = pos;
            while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') ++pos;
            if (pos == exponent) return false;
        }
        // strtod needs a terminating zero, which a string_view does not promise, hence the copy.
        const std::string copy(text.substr(start, pos - start));
        out = std::strtod(copy.c_str(), nullptr);
        return true;
    }

    // Expects a freshly made out: null and false are recognised without writing the fields that
    // already hold those values.
    bool Value(JsonValue& out, size_t depth) {
        SkipSpace();
        if (pos >= text.size()) return false;
        const char c = text[pos];
        if (c == '{' || c == '[') {
            // Bounds the recursion by itself too, and agrees with the scan: with maxDepth 2, [[1]]
            // passes, as its arrays sit at depths 0 and 1, while a third array at depth 2 is
            // refused.
            if (depth >= maxDepth) return false;
            ++pos;
            const bool object = c == '{';
            out.type = object ? JsonValue::Type::Object : JsonValue::Type::Array;
            if (Take(object ? '}' : ']')) return true;
            do {
                if (object) {
                    SkipSpace();
                    std::string key;
                    if (!String(key) || !Take(':')) return false;
                    out.keys.push_back(std::move(key));
                }
                // After a comma another value must follow, so [1,] fails when the bracket is read
                // as a value. The reference to the new item stays good during the call, which adds
                // to that item's own lists and not to this one.
                out.items.emplace_back();
                if (!Value(out.items.back(), depth + 1)) return false;
            } while (Take(','));
            return Take(object ? '}' : ']');
        }
        if (c == '"') {
            out.type = JsonValue::Type::String;
            return String(out.string);
        }
        if (Word("true")) {
            out.type = JsonValue::Type::Bool;
            out.boolean = true;
            return true;
        }
        if (Word("false")) {
            out.type = JsonValue::Type::Bool;
            return true;
        }
        if (Word("null")) return true;
        // Whatever is left is tried as a number; an unknown word fails there for lack of a digit.
        out.type = JsonValue::Type::Number;
        return Number(out.number);
    }
};

void WriteString(const std::string& text, std::string& out) {
    static const char* kHex = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            out += "\\u00";
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        } else {
            out += c;
        }
    }
    out += '"';
}

void WriteNumber(double number, std::string& out) {
    char text[32];
    if (std::isnan(number)) {
        out += "null";
    } else if (std::isinf(number)) {
        out += number > 0 ? "1e999" : "-1e999";
    } else if (std::floor(number) == number && std::fabs(number) <= 9007199254740992.0) {
        std::snprintf(text, sizeof text, "%" PRId64, static_cast<int64_t>(number));
        out += text;
    } else {
        std::snprintf(text, sizeof text, "%.17g", number);
        out += text;
    }
}

// Recursive: values come from ParseJson, whose depth the caller bounded.
void Write(const JsonValue& value, std::string& out) {
    switch (value.type) {
        case JsonValue::Type::Null:
            out += "null";
            break;
        case JsonValue::Type::Bool:
            out += value.boolean ? "true" : "false";
            break;
        case JsonValue::Type::Number:
            WriteNumber(value.number, out);
            break;
        case JsonValue::Type::String:
            WriteString(value.string, out);
            break;
        case JsonValue::Type::Array:
        case JsonValue::Type::Object: {
            const bool object = value.type == JsonValue::Type::Object;
            out += object ? '{' : '[';
            for (size_t i = 0; i < value.items.size(); ++i) {
                if (i) out += ',';
                if (object) {
                    WriteString(i < value.keys.size() ? value.keys[i] : std::string(), out);
                    out += ':';
                }
                Write(value.items[i], out);
            }
            out += object ? '}' : ']';
            break;
        }
    }
}

}  // namespace

std::string WriteJson(const JsonValue& value) {
    std::string out;
    Write(value, out);
    return out;
}

std::optional<JsonValue> ParseJson(std::string_view text, size_t maxDepth) {
    if (JsonNestingDepth(text, maxDepth) > maxDepth) return std::nullopt;
    JsonParser parser{text, 0, maxDepth};
    JsonValue root;
    if (!parser.Value(root, 0)) return std::nullopt;
    parser.SkipSpace();
    // Anything but white space after the root value refuses the whole text, as in "{} x".
    if (parser.pos != text.size()) return std::nullopt;
    return root;
}

}  // namespace pinwall
