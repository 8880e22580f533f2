// settings.ini: "key = value" lines under a header, one line per setting in a fixed order.
// Numbers are read and written without the C locale.
#include "formats/settings_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "platform/file_limits.h"
#include "platform/files.h"

namespace pinwall {
namespace {

// Selects both the text form of a value and which member pointer of SettingKey is followed.
enum class Kind { Colour, Integer, Number, Flag, Text };

// Ties a key to a field of Settings through a pointer to member. The pointer that matches kind
// must be set, because ApplyValue and AppendValue follow it without a null check; building entries
// through the helpers below keeps the two in step.
struct SettingKey {
    const char* name;
    Kind kind;
    Rgba Settings::*colour = nullptr;
    int32_t Settings::*integer = nullptr;
    float Settings::*number = nullptr;
    bool Settings::*flag = nullptr;
    std::string Settings::*text = nullptr;
    // Inclusive range for Integer and Number. A double holds each int32_t and float bound exactly,
    // so casting back in ApplyValue loses nothing.
    double lo = 0, hi = 0;
};

// The initialisers here and in the next four helpers are positional: reordering the pointers in
// SettingKey means moving the nullptrs in all of them.
constexpr SettingKey Colour(const char* name, Rgba Settings::*field) {
    return {name, Kind::Colour, field, nullptr, nullptr, nullptr, nullptr, 0, 1};
}
constexpr SettingKey Integer(const char* name, int32_t Settings::*field, int32_t lo, int32_t hi) {
    return {name, Kind::Integer, nullptr, field, nullptr, nullptr, nullptr, double(lo), double(hi)};
}
constexpr SettingKey Number(const char* name, float Settings::*field, float lo, float hi) {
    return {name, Kind::Number, nullptr, nullptr, field, nullptr, nullptr, lo, hi};
}
constexpr SettingKey Flag(const char* name, bool Settings::*field) {
    return {name, Kind::Flag, nullptr, nullptr, nullptr, field, nullptr};
}
constexpr SettingKey Text(const char* name, std::string Settings::*field) {
    return {name, Kind::Text, nullptr, nullptr, nullptr, nullptr, field};
}

// In the order they are written.
constexpr SettingKey kKeys[] = {
    Colour("background", &Settings::background),
    Integer("grid", &Settings::grid, 0, 5),
    Number("gridSpacing", &Settings::gridSpacing, 8, 1024),
    Number("gridOpacity", &Settings::gridOpacity, 0, 1),
    Number("windowOpacity", &Settings::windowOpacity, 0.2f, 1),
    Number("modelCardOpacity", &Settings::modelCardOpacity, 0, 1),
    Flag("autoHideTopBar", &Settings::autoHideTopBar),
    Flag("associateVela", &Settings::associateVela),
    Colour("penColor", &Settings::penColor),
    Number("penSize", &Settings::penSize, 1, 64),
    Flag("smartShapes", &Settings::smartShapes),
    Flag("boardFrame", &Settings::boardFrame),
    Number("frameDim", &Settings::frameDim, 0, 0.8f),
    Number("frameBlur", &Settings::frameBlur, 0, 16),
    Flag("snap", &Settings::snap),
    Text("noteFont", &Settings::noteFont),
    Flag("typeBadges", &Settings::typeBadges),
    Integer("penStyle", &Settings::penStyle, 0, 2),
    Flag("penArrow", &Settings::penArrow),
    Flag("arrowBoth", &Settings::arrowBoth),
    Text("authorName", &Settings::authorName),
    Number("paletteSize", &Settings::paletteSize, 0.04f, 0.6f),
    Number("paletteGap", &Settings::paletteGap, 0, 1),
    Integer("paletteColumns", &Settings::paletteColumns, 0, 12),
    Flag("paletteLabels", &Settings::paletteLabels),
    Flag("paletteRound", &Settings::paletteRound),
    Integer("tableRows", &Settings::tableRows, 1, 50),
    Integer("tableCols", &Settings::tableCols, 1, 50),
    Colour("tableColor", &Settings::tableColor),
    Colour("wireColor", &Settings::wireColor),
    Number("tableWidth", &Settings::tableWidth, 0.5f, 24),
    Flag("autoOptimizeImages", &Settings::autoOptimizeImages),
    Integer("maxImageSide", &Settings::maxImageSide, 512, 16384),
    Integer("libraryView", &Settings::libraryView, 0, 1),
    Number("libraryThumb", &Settings::libraryThumb, 120, 300),
    Flag("recoveryCopies", &Settings::recoveryCopies),
    Flag("alwaysOnTop", &Settings::alwaysOnTop),
    Flag("clickThrough", &Settings::clickThrough),
};

constexpr const char* kFileName = "settings.ini";
// Has no '=', so ParseSettings skips it like any other line without one; '#' itself has no meaning
// to the parser.
constexpr const char* kHeader = "# Pinwall settings";

// Plain comparisons keep the result independent of the locale and defined for negative char
// values, which std::isdigit is not.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// '\r' counts as blank so that files with CRLF line ends parse the same: lines are split at '\n'
// and Trim then drops the '\r'.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Returns a view into the same characters, so the caller's text must outlive it. Text made only of
// blanks becomes empty.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Tests the low bound first and so has a defined result even for lo > hi, where std::clamp has
// none.
template <typename T>
T ClampLowFirst(T v, T lo, T hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

// Missing and Overflow both leave the caller's value untouched.
enum class Read { Missing, Value, Overflow };

// Reads the longest decimal number starting at pos (optional sign, digits, decimal point,
// exponent) and moves pos past it. Overflow means the number is too large for a float.
Read ReadFloat(std::string_view s, size_t& pos, float& value) {
    const size_t n = s.size();
    size_t i = pos;
    bool negative = false;
    // The sign is taken here because std::from_chars does not accept a leading '+'.
    if (i < n && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    const size_t mantissa = i;
    while (i < n && IsDigit(s[i])) ++i;
    const size_t intDigits = i - mantissa;
    size_t fracDigits = 0;
    if (i < n && s[i] == '.') {
        size_t j = i + 1;
        while (j < n && IsDigit(s[j])) ++j;
        fracDigits = j - i - 1;
        // A point counts only with a digit on at least one side: "5." and ".5" are numbers, "."
        // alone is not.
        if (intDigits + fracDigits > 0) i = j;
    }
    if (intDigits + fracDigits == 0) return Read::Missing;
    const size_t mantissaEnd = i;
    long exponent = 0;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        bool negativeExponent = false;
        if (j < n && (s[j] == '+' || s[j] == '-')) negativeExponent = s[j++] == '-';
        // An 'e' without digits after it is not part of the number: "2em" reads as 2 and leaves
        // pos at the 'e'.
        if (j < n && IsDigit(s[j])) {
            // The cap keeps a very long exponent from overflowing long, even a 32-bit one, while
            // staying far beyond what a float can hold.
            for (; j < n && IsDigit(s[j]); ++j) exponent = std::min(exponent * 10 + (s[j] - '0'), 1000000L);
            if (negativeExponent) exponent = -exponent;
            i = j;
        }
    }
    pos = i;

    float parsed = 0;
    auto [end, ec] = std::from_chars(s.data() + mantissa, s.data() + i, parsed, std::chars_format::general);
    // from_chars reports the same error for both directions, so the decimal order of the first
    // non-zero digit plus the exponent tells them apart. "123e40" has order 2, and 2 + 40 >= 0 is
    // an overflow; "0.00012e-50" has order -4, and -4 - 50 < 0 becomes zero.
    if (ec == std::errc::result_out_of_range) {
        // Too large or too small: the position of the first significant digit decides which.
        long order = 0;
        for (size_t k = mantissa; k < mantissaEnd; ++k) {
            if (s[k] == '.' || s[k] == '0') continue;
            order = k < mantissa + intDigits ? long(mantissa + intDigits - k) - 1 : -long(k - (mantissa + intDigits));
            break;
        }
        if (order + exponent >= 0) return Read::Overflow;
        parsed = 0;
    } else if (ec != std::errc() || end != s.data() + i || !std::isfinite(parsed)) {
        return Read::Missing;
    }
    value = negative ? -parsed : parsed;
    return Read::Value;
}

// The leading decimal integer of s (optional sign, digits), saturated far outside any range; 0
// when s does not start with one.
int64_t ReadInteger(std::string_view s) {
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    int64_t value = 0;
    // Capping at every step keeps value * 10 inside 64 bits for any number of digits, and 2^40
    // still lies above every int32_t, so the later clamp lands on the range's end. Reading stops
    // at the first non-digit: "4.9" gives 4.
    for (; i < s.size() && IsDigit(s[i]); ++i) value = std::min<int64_t>(value * 10 + (s[i] - '0'), int64_t(1) << 40);
    return negative ? -value : value;
}

// Writes one trimmed value into its field. The value is range-checked here, on the way in;
// AppendValue writes whatever the record holds.
void ApplyValue(const SettingKey& key, std::string_view value, Settings& settings) {
    switch (key.kind) {
        case Kind::Number: {
            float v = 0;
            size_t pos = 0;
            if (ReadFloat(value, pos, v) == Read::Overflow) return;  // infinite: keep the old value
            // Text with no number in it leaves v at 0, which is then clamped like any other value.
            settings.*key.number = ClampLowFirst(v, float(key.lo), float(key.hi));
            break;
        }
        case Kind::Integer:
            // The clamp runs in 64 bits before the cast; narrowing first could wrap a huge number
            // into the valid range. With tableRows, "0" becomes 1 and "99999999999" becomes 50.
            settings.*key.integer = int32_t(ClampLowFirst(ReadInteger(value), int64_t(key.lo), int64_t(key.hi)));
            break;
        case Kind::Flag:
            // Exactly "1" turns a flag on; any other text, such as "true" or nothing at all, turns
            // it off.
            settings.*key.flag = value == "1";
            break;
        case Kind::Text:
            settings.*key.text = std::string(value);
            break;
        case Kind::Colour: {
            // Components are collected here first, so a colour with fewer than four readable
            // numbers leaves the old one whole instead of half replaced. Text after the fourth
            // number is ignored.
            float c[4];
            size_t pos = 0;
            for (float& component : c) {
                while (pos < value.size() && IsSpace(value[pos])) ++pos;
                if (ReadFloat(value, pos, component) != Read::Value) return;
            }
            settings.*key.colour = Rgba{ClampLowFirst(c[0], 0.f, 1.f), ClampLowFirst(c[1], 0.f, 1.f),
                                        ClampLowFirst(c[2], 0.f, 1.f), ClampLowFirst(c[3], 0.f, 1.f)};
            break;
        }
    }
}

// to_chars ignores the locale and writes no terminating zero, hence the append by range. The
// largest float in fixed form with 4 decimals takes 45 characters with its sign, so the buffer
// suffices for both callers.
void AppendFloat(std::string& out, float v, std::chars_format format, int precision) {
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v, format, precision);
    if (ec == std::errc()) out.append(buffer, end);
}

void AppendValue(std::string& out, const SettingKey& key, const Settings& settings) {
    switch (key.kind) {
        case Kind::Number:
            // Six significant digits without trailing zeros: 0.72f is written as "0.72", and
            // 0.1234567f comes back as 0.123457.
            AppendFloat(out, settings.*key.number, std::chars_format::general, 6);
            break;
        case Kind::Integer: {
            char buffer[16];
            auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, settings.*key.integer);
            if (ec == std::errc()) out.append(buffer, end);
            break;
        }
        case Kind::Flag:
            out += settings.*key.flag ? '1' : '0';
            break;
        // Blanks at either end of the text are written but do not survive a reload, since
        // ParseSettings trims the value.
        case Kind::Text:
            // A line break inside the value would end the line: it is written as a blank.
            for (char c : settings.*key.text) out += c == '\n' || c == '\r' ? ' ' : c;
            break;
        case Kind::Colour: {
            const Rgba& c = settings.*key.colour;
            const float components[4] = {c.r, c.g, c.b, c.a};
            for (int i = 0; i < 4; ++i) {
                if (i) out += ' ';
                // Fixed form gives every component four decimals: 0.106f becomes "0.1060".
                AppendFloat(out, components[i], std::chars_format::fixed, 4);
            }
            break;
        }
    }
}

constexpr const char* kKeysSection = "[keys]";

// A command name as the table spells them: lower-case letters, digits and dashes.
bool IsCommandName(std::string_view s) {
    if (s.empty() || s.size() > kMaxKeyNameLength) return false;
    return std::all_of(s.begin(), s.end(), [](char c) { return (c >= 'a' && c <= 'z') || IsDigit(c) || c == '-'; });
}

// A chord's text: printable ASCII, no longer than a name.
bool IsChordText(std::string_view s) {
    if (s.size() > kMaxKeyNameLength) return false;
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

// One "command = chord" line of the [keys] section; a later line for the same command wins.
void ApplyKeyBinding(std::string_view name, std::string_view chord, Settings& settings) {
    if (!IsCommandName(name) || !IsChordText(chord)) return;
    for (KeyBinding& b : settings.keys)
        if (b.command == name) {
            b.chord = std::string(chord);
            return;
        }
    if (settings.keys.size() < kMaxKeyBindings) settings.keys.push_back({std::string(name), std::string(chord)});
}

}  // namespace

void ParseSettings(std::string_view text, Settings& settings) {
    // Lines before any "[section]" are settings; "[keys]" holds the user's keys, and the lines of
    // any other section are left alone.
    enum class Section { Settings, Keys, Other } section = Section::Settings;
    while (!text.empty()) {
        size_t newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);

        const std::string_view whole = Trim(line);
        if (whole.size() >= 2 && whole.front() == '[' && whole.back() == ']') {
            section = whole == kKeysSection ? Section::Keys : Section::Other;
            continue;
        }
        size_t equals = line.find('=');
        if (equals == std::string_view::npos || section == Section::Other) continue;
        std::string_view key = Trim(line.substr(0, equals));
        std::string_view value = Trim(line.substr(equals + 1));
        if (section == Section::Keys) {
            ApplyKeyBinding(key, value, settings);
            continue;
        }
        for (const SettingKey& known : kKeys) {
            if (key == known.name) {
                ApplyValue(known, value, settings);
                break;
            }
        }
    }
}

std::string SerializeSettings(const Settings& settings) {
    std::string out = kHeader;
    out += '\n';
    for (const SettingKey& key : kKeys) {
        out += key.name;
        out += " = ";
        AppendValue(out, key, settings);
        out += '\n';
    }
    // Only bindings the reader takes back are written, so that the file reads as it was written.
    bool section = false;
    size_t written = 0;
    for (const KeyBinding& b : settings.keys) {
        if (!IsCommandName(b.command) || !IsChordText(Trim(b.chord)) || written == kMaxKeyBindings) continue;
        if (!section) out += std::string(kKeysSection) + "\n";
        section = true;
        ++written;
        out += b.command + " = " + std::string(Trim(b.chord)) + "\n";
    }
    return out;
}

bool LoadSettings(Settings& settings) {
    std::string folder = AppDataFolder();
    if (folder.empty()) return false;
    // Past its limit only the start is read.
    FileBytes file = ReadFilePrefix(folder + kFileName, kMaxSettingsFileBytes);
    if (!file.ok) return false;
    ParseSettings(std::string_view(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size()), settings);
    return true;
}

// Builds the whole text in memory first, so the file is replaced in one write.
bool SaveSettings(const Settings& settings) {
    std::string folder = AppDataFolder();
    if (folder.empty()) return false;
    return WriteFileAtomic(folder + kFileName, std::string_view(SerializeSettings(settings)));
}

}  // namespace pinwall
