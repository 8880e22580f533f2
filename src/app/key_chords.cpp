#include "app/key_chords.h"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cctype>

namespace pinwall {
namespace {

struct NamedKey {
    int key;
    const char* name;
};

constexpr NamedKey kNamedKeys[] = {
    {GLFW_KEY_SPACE, "Space"},      {GLFW_KEY_APOSTROPHE, "'"},
    {GLFW_KEY_COMMA, ","},          {GLFW_KEY_MINUS, "-"},
    {GLFW_KEY_PERIOD, "."},         {GLFW_KEY_SLASH, "/"},
    {GLFW_KEY_SEMICOLON, ";"},      {GLFW_KEY_EQUAL, "="},
    {GLFW_KEY_LEFT_BRACKET, "["},   {GLFW_KEY_BACKSLASH, "\\"},
    {GLFW_KEY_RIGHT_BRACKET, "]"},  {GLFW_KEY_GRAVE_ACCENT, "`"},
    {GLFW_KEY_ESCAPE, "Esc"},       {GLFW_KEY_ENTER, "Enter"},
    {GLFW_KEY_TAB, "Tab"},          {GLFW_KEY_BACKSPACE, "Backspace"},
    {GLFW_KEY_INSERT, "Insert"},    {GLFW_KEY_DELETE, "Del"},
    {GLFW_KEY_RIGHT, "Right"},      {GLFW_KEY_LEFT, "Left"},
    {GLFW_KEY_DOWN, "Down"},        {GLFW_KEY_UP, "Up"},
    {GLFW_KEY_PAGE_UP, "PgUp"},     {GLFW_KEY_PAGE_DOWN, "PgDn"},
    {GLFW_KEY_HOME, "Home"},        {GLFW_KEY_END, "End"},
    {GLFW_KEY_KP_DECIMAL, "Num."},  {GLFW_KEY_KP_DIVIDE, "Num/"},
    {GLFW_KEY_KP_MULTIPLY, "Num*"}, {GLFW_KEY_KP_SUBTRACT, "Num-"},
    {GLFW_KEY_KP_ADD, "Num+"},      {GLFW_KEY_KP_ENTER, "NumEnter"},
    {GLFW_KEY_KP_EQUAL, "Num="},
};

bool SameLetters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

int KeyNamed(std::string_view name) {
    if (name.size() == 1) {
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        if (c >= 'A' && c <= 'Z') return GLFW_KEY_A + (c - 'A');
        if (c >= '0' && c <= '9') return GLFW_KEY_0 + (c - '0');
    }
    if (name.size() >= 2 && name.size() <= 3 && (name[0] == 'F' || name[0] == 'f')) {
        int n = 0;
        for (char c : name.substr(1)) {
            if (c < '0' || c > '9') return 0;
            n = n * 10 + (c - '0');
        }
        return n >= 1 && n <= 25 ? GLFW_KEY_F1 + n - 1 : 0;
    }
    if (name.size() == 4 && SameLetters(name.substr(0, 3), "Num") && name[3] >= '0' && name[3] <= '9')
        return GLFW_KEY_KP_0 + (name[3] - '0');
    for (const NamedKey& k : kNamedKeys)
        if (name == k.name || (name.size() > 1 && SameLetters(name, k.name))) return k.key;
    return 0;
}

}  // namespace

std::string KeyName(int key) {
    if (key >= GLFW_KEY_A && key <= GLFW_KEY_Z) return std::string(1, static_cast<char>('A' + key - GLFW_KEY_A));
    if (key >= GLFW_KEY_0 && key <= GLFW_KEY_9) return std::string(1, static_cast<char>('0' + key - GLFW_KEY_0));
    if (key >= GLFW_KEY_F1 && key <= GLFW_KEY_F25) return "F" + std::to_string(key - GLFW_KEY_F1 + 1);
    if (key >= GLFW_KEY_KP_0 && key <= GLFW_KEY_KP_9) return "Num" + std::to_string(key - GLFW_KEY_KP_0);
    for (const NamedKey& k : kNamedKeys)
        if (k.key == key) return k.name;
    return "";
}

std::string ChordText(const KeyChord& chord) {
    const std::string name = KeyName(chord.key);
    if (name.empty()) return "";
    std::string text;
    if (chord.mods & kCtrl) text += "Ctrl+";
    if (chord.mods & kShift) text += "Shift+";
    if (chord.mods & kAlt) text += "Alt+";
    return text + name;
}

std::optional<KeyChord> ParseChord(std::string_view text) {
    KeyChord chord;
    // Modifiers end with '+'; the rest is the key's name (which may itself be "+" as in "Num+").
    while (true) {
        const size_t plus = text.find('+');
        if (plus == std::string_view::npos || plus == 0 || plus + 1 == text.size()) break;
        const std::string_view mod = text.substr(0, plus);
        uint8_t bit = 0;
        if (SameLetters(mod, "Ctrl"))
            bit = kCtrl;
        else if (SameLetters(mod, "Shift"))
            bit = kShift;
        else if (SameLetters(mod, "Alt"))
            bit = kAlt;
        else
            break;  // "Num+" and the like
        if (chord.mods & bit) return std::nullopt;
        chord.mods |= bit;
        text.remove_prefix(plus + 1);
    }
    chord.key = KeyNamed(text);
    if (chord.key == 0) return std::nullopt;
    return chord;
}

bool ReservedKey(int key) {
    return key == GLFW_KEY_SPACE || (key >= GLFW_KEY_LEFT_SHIFT && key <= GLFW_KEY_MENU) || key == GLFW_KEY_UNKNOWN ||
           KeyName(key).empty();
}

}  // namespace pinwall
