#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "render/renderer.h"
#include "render/shader_sources.h"

namespace pinwall {
namespace {

GLuint CompileStage(GLenum type, const std::string& source) {
    GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        std::fprintf(stderr, "Shader error:\n%s\n", log);
    }
    return shader;
}

GLuint BuildProgram(const ShaderSource& src, const std::string& versionLine) {
    GLuint vs = CompileStage(GL_VERTEX_SHADER, WithGlslVersion(src.vertex, versionLine));
    GLuint fs = CompileStage(GL_FRAGMENT_SHADER, WithGlslVersion(src.fragment, versionLine));
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        std::fprintf(stderr, "Link error:\n%s\n", log);
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

GLint Loc(GLuint program, const char* name) { return glGetUniformLocation(program, name); }
void Set1i(GLuint p, const char* n, int v) { glUniform1i(Loc(p, n), v); }
void Set1f(GLuint p, const char* n, float v) { glUniform1f(Loc(p, n), v); }
void Set2f(GLuint p, const char* n, float a, float b) { glUniform2f(Loc(p, n), a, b); }
void Set4f(GLuint p, const char* n, float a, float b, float c, float d) { glUniform4f(Loc(p, n), a, b, c, d); }
void SetColour(GLuint p, const char* n, Rgba c) { Set4f(p, n, c.r, c.g, c.b, c.a); }

}  // namespace

bool Renderer::Init(const std::string& versionLine) {
    quadProgram = BuildProgram(kQuadShader, versionLine);
    modelProgram = BuildProgram(kModelShader, versionLine);
    backgroundProgram = BuildProgram(kBackgroundShader, versionLine);
    strokeProgram = BuildProgram(kStrokeShader, versionLine);

    glGenVertexArrays(1, &emptyVertexArray);
    glGenVertexArrays(1, &strokeVertexArray);
    glGenBuffers(1, &strokeBuffer);
    glBindVertexArray(strokeVertexArray);
    glVertexAttribFormat(0, 2, GL_FLOAT, GL_FALSE, 0);
    glVertexAttribFormat(1, 4, GL_FLOAT, GL_FALSE, 8);
    glVertexAttribFormat(2, 1, GL_FLOAT, GL_FALSE, 24);
    glVertexAttribFormat(3, 4, GL_FLOAT, GL_FALSE, 28);
    for (GLuint a = 0; a < 4; ++a) {
        glVertexAttribBinding(a, 0);
        glEnableVertexAttribArray(a);
    }
    glBindVertexArray(0);
    return quadProgram && modelProgram && backgroundProgram && strokeProgram;
}

void Renderer::Destroy() {
    for (unsigned* p : {&quadProgram, &modelProgram, &backgroundProgram, &strokeProgram}) {
        if (*p) glDeleteProgram(*p);
        *p = 0;
    }
    if (emptyVertexArray) glDeleteVertexArrays(1, &emptyVertexArray);
    if (strokeVertexArray) glDeleteVertexArrays(1, &strokeVertexArray);
    if (strokeBuffer) glDeleteBuffers(1, &strokeBuffer);
    emptyVertexArray = strokeVertexArray = strokeBuffer = 0;
    strokeBufferCapacity = 0;
}

void Renderer::BeginFrame(int width, int height, float s) {
    fbWidth = std::max(1, width);
    fbHeight = std::max(1, height);
    scale = s;
    glViewport(0, 0, fbWidth, fbHeight);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

void Renderer::ClearTarget(Rgba c) {
    glClearColor(c.r * c.a, c.g * c.a, c.b * c.a, c.a);
    glStencilMask(255);
    glClearStencil(0);
    glDepthMask(GL_TRUE);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void Renderer::DrawBackground(const BackgroundParams& p) {
    const bool gridOn = p.gridStyle != 0 && p.gridColour.a > 0 && p.gridSpacing > 0;
    if (!gridOn && !p.frameOn) return;
    const GLuint pr = backgroundProgram;
    glUseProgram(pr);
    Set2f(pr, "uFb", static_cast<float>(fbWidth), static_cast<float>(fbHeight));
    Set2f(pr, "uCenter", p.centreX, p.centreY);
    Set1f(pr, "uZoom", p.zoom * scale);
    Set1f(pr, "uSpacing", p.gridSpacing);
    Set1f(pr, "uScale", scale);
    Set1i(pr, "uStyle", gridOn ? p.gridStyle : 0);
    SetColour(pr, "uColor", p.gridColour);
    Set1i(pr, "uFrameOn", p.frameOn ? 1 : 0);
    Set4f(pr, "uFrame", p.frame.x0 * scale, p.frame.y0 * scale, p.frame.x1 * scale, p.frame.y1 * scale);
    Set1f(pr, "uFrameRadius", p.frameRadius * scale);
    Set1f(pr, "uDim", p.dim);
    Set1f(pr, "uBlur", p.blur);
    Set1f(pr, "uFrameLine", p.frameLine);
    glBindVertexArray(emptyVertexArray);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
}

void Renderer::DrawQuad(const CardBox& box, Rgba top, Rgba bottom, float radius, unsigned texture, UvRect4 uv,
                        float alpha) {
    if (!QuadVisible(box, scale, fbWidth, fbHeight)) return;
    const GLuint pr = quadProgram;
    glUseProgram(pr);
    Set2f(pr, "uCenter", box.cx * scale, box.cy * scale);
    Set2f(pr, "uHalf", box.w * 0.5f * scale, box.h * 0.5f * scale);
    Set2f(pr, "uRot", std::cos(box.angle), std::sin(box.angle));
    Set2f(pr, "uFb", static_cast<float>(fbWidth), static_cast<float>(fbHeight));
    Set4f(pr, "uUv", uv.u0, uv.v0, uv.u1, uv.v1);
    Set1i(pr, "uUseTex", texture != 0 ? 1 : 0);
    SetColour(pr, "uTop", top);
    SetColour(pr, "uBottom", bottom);
    Set1f(pr, "uRadius", std::min(std::min(box.w, box.h) * 0.5f * scale, radius * scale));
    Set1f(pr, "uAlpha", alpha);
    Set1i(pr, "uTex", 0);
    if (texture) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
    }
    glBindVertexArray(emptyVertexArray);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray(0);
}

void Renderer::DrawTexturedQuad(const GpuTexture& texture, const CardBox& box, UvRect4 uv, float alpha, float radius) {
    if (texture.name == 0) return;
    DrawQuad(box, {1, 1, 1, 1}, {1, 1, 1, 1}, radius, texture.name, uv, alpha);
}

void Renderer::DrawColourQuad(const CardBox& box, Rgba top, Rgba bottom, float radius) {
    DrawQuad(box, top, bottom, radius, 0, UvRect4{}, 1.0f);
}

void Renderer::DrawStrokes(const std::vector<StrokeSegment>& segments, bool twoPass) {
    if (segments.empty()) return;
    BuildStrokeVertices(segments, scale, strokeScratch);
    const uint64_t bytes = strokeScratch.size() * sizeof(StrokeVertex);
    if (bytes > strokeBufferCapacity) {
        const uint64_t capacity = std::max(bytes, 2 * strokeBufferCapacity);
        glDeleteBuffers(1, &strokeBuffer);
        glGenBuffers(1, &strokeBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, strokeBuffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
        strokeBufferCapacity = capacity;
        glBindVertexArray(strokeVertexArray);
        glBindVertexBuffer(0, strokeBuffer, 0, sizeof(StrokeVertex));
        glBindVertexArray(0);
    }
    glBindBuffer(GL_ARRAY_BUFFER, strokeBuffer);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), strokeScratch.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    const GLuint pr = strokeProgram;
    glUseProgram(pr);
    Set2f(pr, "uFb", static_cast<float>(fbWidth), static_cast<float>(fbHeight));
    glBindVertexArray(strokeVertexArray);
    const auto count = static_cast<GLsizei>(strokeScratch.size());
    if (!twoPass) {
        Set1i(pr, "uPass", 0);
        glDrawArrays(GL_TRIANGLES, 0, count);
    } else {
        glStencilMask(255);
        glClearStencil(0);
        glClear(GL_STENCIL_BUFFER_BIT);
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(GL_NOTEQUAL, 1, 255);
        glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
        Set1i(pr, "uPass", 1);
        glDrawArrays(GL_TRIANGLES, 0, count);
        Set1i(pr, "uPass", 2);
        glDrawArrays(GL_TRIANGLES, 0, count);
        glDisable(GL_STENCIL_TEST);
    }
    glBindVertexArray(0);
}

void Renderer::DrawModel(const GpuModel& model, const CardBox& box, float radius, const ModelView& view,
                         Rgba wireColour) {
    if (!model.vertexArray) return;
    const float hx = box.w * 0.5f * scale, hy = box.h * 0.5f * scale;
    if (hx < 1 || hy < 1) return;

    // Scissor rectangle from the card's axis-aligned bounds.
    const float c = std::cos(box.angle), s = std::sin(box.angle);
    const float ex = std::fabs(box.w * 0.5f * c) + std::fabs(box.h * 0.5f * s);
    const float ey = std::fabs(box.w * 0.5f * s) + std::fabs(box.h * 0.5f * c);
    const float bx0 = (box.cx - ex) * scale, bx1 = (box.cx + ex) * scale;
    const float by0 = (box.cy - ey) * scale, by1 = (box.cy + ey) * scale;
    const int left = std::max(0, static_cast<int>(std::floor(bx0)));
    const int right = std::min(static_cast<int>(std::ceil(bx1)), fbWidth);
    const int bottom = std::max(0, static_cast<int>(std::floor(fbHeight - by1)));
    const int top = std::min(static_cast<int>(std::ceil(fbHeight - by0)), fbHeight);
    if (right <= left || top <= bottom) return;
    const int vw = right - left, vh = top - bottom;

    ModelCamera cam = MakeModelCamera({model.centre[0], model.centre[1], model.centre[2]}, model.radius, box, view);
    Mat4 place;
    const float cxp = box.cx * scale, cyp = box.cy * scale;
    place.At(0, 0) = 2 * c * hx / vw, place.At(1, 0) = -2 * s * hx / vh, place.At(2, 0) = 0, place.At(3, 0) = 0;
    place.At(0, 1) = 2 * s * hy / vw, place.At(1, 1) = 2 * c * hy / vh, place.At(2, 1) = 0, place.At(3, 1) = 0;
    place.At(0, 2) = 0, place.At(1, 2) = 0, place.At(2, 2) = 1, place.At(3, 2) = 0;
    place.At(0, 3) = 2 * (cxp - left) / vw - 1;
    place.At(1, 3) = 2 * (fbHeight - cyp - bottom) / vh - 1;
    place.At(2, 3) = 0, place.At(3, 3) = 1;
    const Mat4 mvp = place * cam.projection * cam.view;

    // Stencil mask of the rounded card.
    glEnable(GL_SCISSOR_TEST);
    glScissor(left, bottom, vw, vh);
    glStencilMask(255);
    glClearStencil(0);
    glDepthMask(GL_TRUE);
    glClearDepth(1.0);
    glClear(GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 1, 255);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    DrawQuad(box, {1, 1, 1, 1}, {1, 1, 1, 1}, radius, 0, UvRect4{}, 1.0f);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilFunc(GL_EQUAL, 1, 255);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);

    glViewport(left, bottom, vw, vh);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    const GLuint pr = modelProgram;
    glUseProgram(pr);
    glUniformMatrix4fv(Loc(pr, "uMVP"), 1, GL_FALSE, mvp.m);
    glUniformMatrix4fv(Loc(pr, "uView"), 1, GL_FALSE, cam.view.m);
    Set1i(pr, "uTex", 0);
    glBindVertexArray(model.vertexArray);
    Set1i(pr, "uShading", view.shading);
    if (view.wireframe) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1, 1);
    }
    auto drawSub = [&](const SubMesh& sm) {
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(sm.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(static_cast<uintptr_t>(sm.firstIndex) * 4));
    };
    for (int round = 0; round < 2; ++round) {
        glDepthMask(round == 0 ? GL_TRUE : GL_FALSE);
        for (const SubMesh& sm : model.subMeshes) {
            const bool opaque = sm.baseColour.a >= 0.999f;
            if (opaque != (round == 0)) continue;
            SetColour(pr, "uBaseColor", sm.baseColour);
            const bool hasTex = sm.textureIndex >= 0 && sm.textureIndex < static_cast<int>(model.textures.size()) &&
                                model.textures[sm.textureIndex].name != 0;
            Set1i(pr, "uHasTex", hasTex ? 1 : 0);
            if (hasTex) {
                glActiveTexture(GL_TEXTURE0);
                glBindTexture(GL_TEXTURE_2D, model.textures[sm.textureIndex].name);
            }
            drawSub(sm);
        }
    }
    glDepthMask(GL_TRUE);
    if (view.wireframe) {
        glDisable(GL_POLYGON_OFFSET_FILL);
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        Set1i(pr, "uShading", 3);
        SetColour(pr, "uBaseColor", wireColour);
        Set1i(pr, "uHasTex", 0);
        for (const SubMesh& sm : model.subMeshes) drawSub(sm);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    }
    glBindVertexArray(0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, fbWidth, fbHeight);
}

}  // namespace pinwall
