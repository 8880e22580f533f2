// The shared colours of the interface and the library style applied once at start-up.
#pragma once

#include "board/geometry.h"

namespace pinwall {

namespace colours {
inline constexpr Rgba kBrightText{0.925f, 0.929f, 0.937f, 1};
inline constexpr Rgba kSecondaryText{0.635f, 0.647f, 0.675f, 1};
inline constexpr Rgba kDimText{0.431f, 0.443f, 0.478f, 1};
inline constexpr Rgba kLightAccent{0.553f, 0.706f, 1.0f, 1};
inline constexpr Rgba kAccent{0.373f, 0.58f, 1.0f, 1};
inline constexpr Rgba kDanger{0.898f, 0.282f, 0.302f, 1};
inline constexpr Rgba kSuccess{0.275f, 0.761f, 0.557f, 1};
inline constexpr Rgba kPanel{0.133f, 0.137f, 0.153f, 1};
inline constexpr Rgba kPopup{0.145f, 0.149f, 0.169f, 1};
inline constexpr Rgba kField{0.086f, 0.09f, 0.102f, 1};
inline constexpr Rgba kHairline{1, 1, 1, 0.08f};
inline constexpr Rgba kDisabledIcon{0.29f, 0.302f, 0.333f, 1};
}  // namespace colours

// Sets the interface library's style and colours and scales its sizes by uiScale.
void ApplyTheme(float uiScale);

}  // namespace pinwall
