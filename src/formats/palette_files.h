// Palette colours written for painting and 3D programs: Photoshop swatches (.aco), Adobe Swatch
// Exchange (.ase) and the GIMP palette text (.gpl, also read by Blender and Krita). Only written,
// never read. Every colour is named by its HEX code; alpha is not written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "board/geometry.h"

namespace pinwall {

// The palette name used for a palette that follows no picture.
inline constexpr const char* kFreePaletteName = "Pinwall palette";

// Most colours a .aco file can count (its counts are 16-bit).
inline constexpr size_t kMaxAcoColours = 65535;

struct PaletteFormat {
    const char* description;  // the save dialog's filter text
    const char* pattern;
    const char* extension;  // without the dot
};

// Indexed 0 = .aco, 1 = .ase, 2 = .gpl.
inline constexpr PaletteFormat kPaletteFormats[3] = {
    {"Photoshop swatches (*.aco)", "*.aco", "aco"},
    {"Adobe Swatch Exchange (*.ase)", "*.ase", "ase"},
    {"GIMP / Blender / Krita palette (*.gpl)", "*.gpl", "gpl"},
};

// "#RRGGBB": each channel clamped to 0..1, times 255, rounded half away from zero.
std::string ColourHex(const Rgba& c);

// Version 1 and version 2 sections, big-endian. Nothing when there are more colours than
// kMaxAcoColours: the 16-bit counts cannot hold them.
std::optional<std::vector<uint8_t>> EncodeAco(const std::vector<Rgba>& colours);
// One group named after the palette ("Pinwall" when the name is empty), the colours unclamped
// as 32-bit floats, big-endian.
std::vector<uint8_t> EncodeAse(const std::vector<Rgba>& colours, std::string_view name);
// UTF-8 text, "\n" line ends. Line breaks in the name become spaces so it stays on its line.
std::string EncodeGpl(const std::vector<Rgba>& colours, std::string_view name);

// The bytes of the palette in the format of kPaletteFormats[format]; nothing when the format
// index is out of range or the format cannot hold the colours.
std::optional<std::vector<uint8_t>> EncodePalette(const std::vector<Rgba>& colours, int format, std::string_view name);

// The UTF-8 text as UTF-16 code units: decoded leniently (a lead byte fixes how many bytes
// follow; a byte below 0xC0 where a character starts stands for itself), characters above
// U+FFFF dropped.
std::u16string Utf16Lenient(std::string_view text);

}  // namespace pinwall
