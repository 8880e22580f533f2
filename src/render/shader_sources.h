// GLSL sources of the renderer's programs. Each begins with "#version 460 core"; on a 4.5
// context the version line is swapped for "#version 450 core" (WithGlslVersion).
#pragma once

#include <string>

namespace pinwall {

struct ShaderSource {
    const char* vertex;
    const char* fragment;
};

extern const ShaderSource kQuadShader;
extern const ShaderSource kBackgroundShader;
extern const ShaderSource kStrokeShader;
extern const ShaderSource kModelShader;
extern const ShaderSource kMarkShader;

// The source with its first line replaced by versionLine.
std::string WithGlslVersion(const char* source, const std::string& versionLine);

}  // namespace pinwall
