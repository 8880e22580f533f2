// Hand-drawn-looking pen strokes of named shapes: a small wobble along the path, a gap or an
// overshoot at the ends. The --shape scene draws them, and tests feed them to the pen.
#pragma once

#include <string>
#include <vector>

#include "board/geometry.h"

namespace pinwall {

// The strokes of a rough shape named "circle", "ellipse", "rectangle", "triangle", "rhombus",
// "check", "line", "bend", "cross" (two strokes) or "scribble" (recognised as nothing), centred
// on `centre` and about `size` board units across; empty for an unknown name. The same name
// always gives the same points.
std::vector<std::vector<Vec2>> RoughStrokes(const std::string& name, Vec2 centre, float size);

}  // namespace pinwall
