#include "render/shader_sources.h"

#include <cstring>

namespace pinwall {

const ShaderSource kQuadShader = {
    R"(#version 460 core
layout(location = 0) in vec4 aBox;     // centre, half size
layout(location = 1) in vec4 aShape;   // cos, sin, radius, alpha
layout(location = 2) in vec4 aUv;
layout(location = 3) in vec4 aTop;
layout(location = 4) in vec4 aBottom;
layout(location = 5) in vec4 aClip;    // x0, y0, x1, y1: the part of the quad drawn
uniform vec2 uFb;
out float gl_ClipDistance[4];
out vec2 vUv;
out vec2 vPix;
out float vT;
flat out vec4 vTop;
flat out vec4 vBottom;
flat out vec2 vHalf;
flat out float vRadius;
flat out float vAlpha;
void main() {
    vec2 c = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
    vec2 halfSize = aBox.zw;
    vec2 l = (2.0 * c - 1.0) * halfSize;
    vec2 p = aBox.xy + vec2(l.x * aShape.x - l.y * aShape.y, l.x * aShape.y + l.y * aShape.x);
    gl_Position = vec4(p.x / uFb.x * 2.0 - 1.0, 1.0 - p.y / uFb.y * 2.0, 0.0, 1.0);
    gl_ClipDistance[0] = p.x - aClip.x;
    gl_ClipDistance[1] = p.y - aClip.y;
    gl_ClipDistance[2] = aClip.z - p.x;
    gl_ClipDistance[3] = aClip.w - p.y;
    vUv = mix(aUv.xy, aUv.zw, c);
    vPix = c * 2.0 * halfSize;
    vT = c.y;
    vTop = aTop;
    vBottom = aBottom;
    vHalf = halfSize;
    vRadius = aShape.z;
    vAlpha = aShape.w;
}
)",
    R"(#version 460 core
uniform sampler2D uTex;
uniform int uUseTex;
uniform int uGrey;
in vec2 vUv;
in vec2 vPix;
in float vT;
flat in vec4 vTop;
flat in vec4 vBottom;
flat in vec2 vHalf;
flat in float vRadius;
flat in float vAlpha;
out vec4 oColor;
void main() {
    vec4 color = uUseTex != 0 ? texture(uTex, vUv) * vTop : mix(vTop, vBottom, vT);
    float coverage = 1.0;
    if (vRadius > 0.0) {
        vec2 size = 2.0 * vHalf;
        vec2 q = abs(vPix - size * 0.5) - (size * 0.5 - vec2(vRadius));
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - vRadius;
        coverage = clamp(0.5 - d, 0.0, 1.0);
    }
    float alpha = color.a * coverage * vAlpha;
    if (alpha <= 0.002) discard;
    if (uGrey != 0) color.rgb = vec3(dot(color.rgb, vec3(0.2126, 0.7152, 0.0722)));
    oColor = vec4(color.rgb, alpha);
}
)"};

// The grid picks the smallest spacing uSpacing * 4^k that is at least minPx on screen. For lines
// with uScale 1, spacing 20 and zoom 0.1 give 2 px, lvl is about 1.16, k is 2, and minor lines
// stand 32 px apart with major ones at 128 px. Minor lines start at zero weight when they reach
// minPx. g is the edge filter width and must be set before Pattern runs, since it widens outside
// the frame. Dimming, grid and frame line are layered premultiplied, then divided by a; the
// discard before that keeps a from being zero.
const ShaderSource kBackgroundShader = {
    R"(#version 460 core
layout(location = 5) in vec4 aClip;  // the rectangle drawn, in framebuffer pixels
uniform vec2 uFb;
void main() {
    vec2 c = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
    vec2 p = mix(clamp(aClip.xy, vec2(0.0), uFb), clamp(aClip.zw, vec2(0.0), uFb), c);
    gl_Position = vec4(p.x / uFb.x * 2.0 - 1.0, 1.0 - p.y / uFb.y * 2.0, 0.0, 1.0);
}
)",
    R"(#version 460 core
uniform vec2 uFb;
uniform vec2 uCenter;
uniform float uZoom;
uniform float uSpacing;
uniform float uScale;
uniform int uStyle;
uniform vec4 uColor;
uniform int uFrameOn;
uniform vec4 uFrame;
uniform float uFrameRadius;
uniform float uDim;
uniform float uBlur;
uniform float uFrameLine;
out vec4 oColor;

float g = 1.0;

float Line(float d, float w) {
    return clamp((w + 0.5 * g - abs(d)) / g, 0.0, 1.0) * min(1.0, (2.0 * w + 1.0) / (2.0 * w + g));
}

float Crosses(vec2 f, float w, bool major) {
    float arm = (major ? 6.0 : 4.0) * uScale;
    return max(Line(f.x, w) * clamp(arm - abs(f.y), 0.0, 1.0), Line(f.y, w) * clamp(arm - abs(f.x), 0.0, 1.0));
}

float Pattern(vec2 world, float s, bool major) {
    vec2 f = (fract(world / s + 0.5) - 0.5) * s * uZoom;
    float w = (major ? 0.75 : 0.5) * uScale;
    vec2 along = world * uZoom;
    float period = 9.0 * uScale;
    if (uStyle == 1) {
        float r = (major ? 1.6 : 1.1) * uScale;
        float c = clamp((r + 0.5 * g - length(f)) / g, 0.0, 1.0);
        float e = (r + 0.5) / (r + 0.5 * g);
        return c * min(1.0, e * e);
    }
    if (uStyle == 2) return max(Line(f.x, w), Line(f.y, w));
    if (uStyle == 3) {
        float v = fract(along.y / period) < 0.55 ? Line(f.x, w) : 0.0;
        float h = fract(along.x / period) < 0.55 ? Line(f.y, w) : 0.0;
        return max(v, h);
    }
    if (uStyle == 4) return Crosses(f, w, major);
    if (uStyle == 5) {
        float dw = 0.5 * uScale;
        vec2 dash = fract(along / (0.6 * period));
        float v = dash.y < 0.35 ? Line(f.x, dw) : 0.0;
        float h = dash.x < 0.35 ? Line(f.y, dw) : 0.0;
        return max(Crosses(f, w, major), max(v, h) * 0.45);
    }
    return 0.0;
}

void main() {
    vec2 px = vec2(gl_FragCoord.x, uFb.y - gl_FragCoord.y);
    float outside = 0.0;
    float edge = 0.0;
    if (uFrameOn != 0) {
        vec2 c = (uFrame.xy + uFrame.zw) * 0.5;
        vec2 h = (uFrame.zw - uFrame.xy) * 0.5;
        float r = min(uFrameRadius, min(h.x, h.y));
        vec2 q = abs(px - c) - h + vec2(r);
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
        outside = smoothstep(0.0, 80.0 * uScale, d);
        edge = clamp(1.0 - abs(d) / (0.8 * uScale), 0.0, 1.0);
        g = 1.0 + uBlur * uScale * outside;
    }
    float gridA = 0.0;
    if (uStyle != 0 && uSpacing > 0.0) {
        vec2 world = (px - uFb * 0.5) / uZoom + uCenter;
        float minPx = (uStyle == 1 ? 14.0 : 10.0) * uScale;
        float lvl = log(minPx / (uSpacing * uZoom)) / log(4.0);
        float k = ceil(lvl);
        float s0 = uSpacing * pow(4.0, k);
        float fade = smoothstep(0.0, 1.0, k - lvl);
        float coverage = max(Pattern(world, s0, false) * fade * 0.6, Pattern(world, 4.0 * s0, true));
        gridA = uColor.a * coverage * mix(1.0, 0.6, outside);
    }
    float dimA = uDim * outside;
    float lineA = uFrameLine * edge;
    float a = dimA;
    vec3 rgb = vec3(0.0);
    rgb = mix(rgb * a, uColor.rgb, gridA);
    a = gridA + a * (1.0 - gridA);
    rgb = mix(rgb, uColor.rgb, lineA);
    a = lineA + a * (1.0 - lineA);
    if (a <= 0.001) discard;
    oColor = vec4(rgb / a, a);
}
)"};

// Each fragment measures its distance to the segment in aSeg, which makes a capsule with round
// ends. The segment, radius and colour are flat, so every vertex of a triangle must carry the same
// values. The 1e-6 floor lets a segment with equal ends draw as a dot instead of dividing by zero.
// At radius 3, coverage is 1 up to distance 2.5, 0.5 at 3 and 0 from 3.5. uPass 1 keeps just the
// solid core and 2 just the soft rim, so the two passes never shade the same fragment; other
// values draw both.
const ShaderSource kStrokeShader = {
    R"(#version 460 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec4 aSeg;
layout(location = 2) in float aRadius;
layout(location = 3) in vec4 aColor;
uniform vec2 uFb;
out vec2 vPos;
flat out vec4 vSeg;
flat out float vRadius;
flat out vec4 vColor;
void main() {
    gl_Position = vec4(aPos.x / uFb.x * 2.0 - 1.0, 1.0 - aPos.y / uFb.y * 2.0, 0.0, 1.0);
    vPos = aPos;
    vSeg = aSeg;
    vRadius = aRadius;
    vColor = aColor;
}
)",
    R"(#version 460 core
uniform int uPass;
in vec2 vPos;
flat in vec4 vSeg;
flat in float vRadius;
flat in vec4 vColor;
out vec4 oColor;
void main() {
    vec2 a = vSeg.xy;
    vec2 b = vSeg.zw;
    vec2 ab = b - a;
    float t = clamp(dot(vPos - a, ab) / max(dot(ab, ab), 1e-6), 0.0, 1.0);
    float d = length(vPos - (a + ab * t));
    float coverage = clamp(vRadius + 0.5 - d, 0.0, 1.0);
    if (coverage <= 0.0) discard;
    if (uPass == 1 && coverage < 0.999) discard;
    if (uPass == 2 && coverage >= 0.999) discard;
    oColor = vec4(vColor.rgb, vColor.a * coverage);
}
)"};

const ShaderSource kModelShader = {
    R"(#version 460 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNrm;
layout(location = 2) in vec2 aUV;
uniform mat4 uMVP;
uniform mat4 uView;
out vec3 vNormal;
out vec3 vViewPos;
out vec2 vUV;
void main() {
    gl_Position = uMVP * vec4(aPos, 1.0);
    vNormal = mat3(uView) * aNrm;
    vViewPos = (uView * vec4(aPos, 1.0)).xyz;
    vUV = aUV;
}
)",
    R"(#version 460 core
uniform int uShading;
uniform vec4 uBaseColor;
uniform int uHasTex;
uniform sampler2D uTex;
uniform int uGrey;
in vec3 vNormal;
in vec3 vViewPos;
in vec2 vUV;
out vec4 oColor;
void main() {
    if (uShading == 3) { oColor = uBaseColor; return; }
    vec3 N = normalize(vNormal);
    if (!gl_FrontFacing) N = -N;
    if (uShading == 2) {
        oColor = vec4(N * 0.5 + 0.5, 1.0);
        if (uGrey != 0) oColor.rgb = vec3(dot(oColor.rgb, vec3(0.2126, 0.7152, 0.0722)));
        return;
    }
    vec3 V = normalize(-vViewPos);
    vec4 albedo;
    float specAmount;
    float gloss;
    if (uShading == 1) {
        albedo = vec4(0.62, 0.60, 0.58, 1.0);
        specAmount = 0.18;
        gloss = 24.0;
    } else {
        albedo = uBaseColor;
        if (uHasTex != 0) {
            vec4 t = texture(uTex, vUV);
            albedo *= vec4(pow(t.rgb, vec3(2.2)), t.a);
        }
        specAmount = 0.08;
        gloss = 40.0;
    }
    if (albedo.a < 0.02) discard;
    vec3 dirs[3] = vec3[3](normalize(vec3(-0.55, 0.65, 0.55)), normalize(vec3(0.75, 0.15, 0.45)),
                           normalize(vec3(0.1, 0.45, -0.9)));
    vec3 cols[3] = vec3[3](vec3(0.95, 0.92, 0.87), vec3(0.20, 0.23, 0.28), vec3(0.40, 0.41, 0.46));
    vec3 diffuse = vec3(0.0);
    vec3 specular = vec3(0.0);
    for (int i = 0; i < 3; ++i) {
        vec3 L = dirs[i];
        float ndl = max(dot(N, L), 0.0);
        diffuse += cols[i] * ndl;
        vec3 H = normalize(L + V);
        specular += cols[i] * pow(max(dot(N, H), 0.0), gloss) * ndl;
    }
    vec3 ambient = mix(vec3(0.05, 0.045, 0.04), vec3(0.17, 0.18, 0.20), N.y * 0.5 + 0.5);
    float fresnel = pow(1.0 - max(dot(N, V), 0.0), 4.0);
    vec3 color = albedo.rgb * (diffuse + ambient) + specular * specAmount + 0.05 * fresnel;
    color *= 0.9;
    color = (color * (2.51 * color + 0.03)) / (color * (2.43 * color + 0.59) + 0.14);
    oColor = vec4(pow(clamp(color, 0.0, 1.0), vec3(1.0 / 2.2)), albedo.a);
    if (uGrey != 0) oColor.rgb = vec3(dot(oColor.rgb, vec3(0.2126, 0.7152, 0.0722)));
}
)"};

const ShaderSource kMarkShader = {
    R"(#version 460 core
layout(location = 0) in vec2 aPos;  // framebuffer pixels, y down
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uFb;
uniform vec4 uClip;
out float gl_ClipDistance[4];
out vec2 vUv;
out vec4 vColor;
void main() {
    gl_Position = vec4(aPos.x / uFb.x * 2.0 - 1.0, 1.0 - aPos.y / uFb.y * 2.0, 0.0, 1.0);
    gl_ClipDistance[0] = aPos.x - uClip.x;
    gl_ClipDistance[1] = aPos.y - uClip.y;
    gl_ClipDistance[2] = uClip.z - aPos.x;
    gl_ClipDistance[3] = uClip.w - aPos.y;
    vUv = aUv;
    vColor = aColor;
}
)",
    R"(#version 460 core
uniform sampler2D uTex;
in vec2 vUv;
in vec4 vColor;
out vec4 oColor;
void main() {
    vec4 color = texture(uTex, vUv) * vColor;
    if (color.a <= 0.002) discard;
    oColor = color;
}
)"};

// versionLine should have no newline of its own, because the one that ended the old first line is
// kept. This leaves the line numbers in compiler messages unchanged. source must be a
// null-terminated string.
std::string WithGlslVersion(const char* source, const std::string& versionLine) {
    const char* newline = std::strchr(source, '\n');
    // A source of a single line has nothing after the version to keep, so it is returned whole and
    // versionLine is ignored.
    if (!newline) return source;
    return versionLine + newline;
}

}  // namespace pinwall
