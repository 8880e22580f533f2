/*
 * Turns font file names into list names by splitting words at case and digit changes, then
 * repairing names that this splits wrongly.
 */
#include "ui/font_names.h"

namespace pinwall {
namespace {

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string FontDisplayName(std::string_view stem) {
    std::string out;
    for (size_t i = 0; i < stem.size(); ++i) {
        const char c = stem[i];
        if (i > 0) {
            const char prev = stem[i - 1];
            // "JetBrainsMono-Bold" becomes "Jet Brains Mono Bold" here, and the prefix check below
            // rejoins "JetBrains". In "Roboto24" the 4 follows a digit, so the number stays whole.
            if ((IsUpper(c) && IsLower(prev)) || (IsDigit(c) && !IsDigit(prev))) out += ' ';
        }
        out += (c == '-' || c == '_') ? ' ' : c;
    }
    if (out == "Amatic SC" || out == "Amatic S C") return "Amatic SC";
    const std::string jet = "Jet Brains Mono";
    if (out.compare(0, jet.size(), jet) == 0) return "JetBrains Mono" + out.substr(jet.size());
    return out;
}

std::string FontFileStem(std::string_view fileName) { return std::string(fileName.substr(0, fileName.find('.'))); }

}  // namespace pinwall
