#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "render/quad_occlusion.h"
#include "render/renderer.h"
#include "render/shader_sources.h"

namespace pinwall {
namespace {

// A stage that fails to compile is reported and still returned; linking with it then fails, and
// that is where BuildProgram gives 0.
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
    // Deleting an attached shader only marks it: it lives on until the program is deleted, so
    // nothing else has to keep its name.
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

// The setters below act on the program in use, so p must be the current one. A name the program
// does not have gives location -1, which glUniform ignores without an error.
GLint Loc(GLuint program, const char* name) { return glGetUniformLocation(program, name); }
void Set1i(GLuint p, const char* n, int v) { glUniform1i(Loc(p, n), v); }
void Set1f(GLuint p, const char* n, float v) { glUniform1f(Loc(p, n), v); }
void Set2f(GLuint p, const char* n, float a, float b) { glUniform2f(Loc(p, n), a, b); }
void Set4f(GLuint p, const char* n, float a, float b, float c, float d) { glUniform4f(Loc(p, n), a, b, c, d); }
void SetColour(GLuint p, const char* n, Rgba c) { Set4f(p, n, c.r, c.g, c.b, c.a); }

bool GridShown(const BackgroundParams& p) { return p.gridStyle != 0 && p.gridColour.a > 0 && p.gridSpacing > 0; }

// The instance the quad shader reads for a quad in window units, scale framebuffer pixels each.
QuadInstance MakeQuad(const CardBox& box, Rgba top, Rgba bottom, float radius, UvRect4 uv, float alpha, float scale) {
    // The clip keeps its default, far outside any framebuffer; CutHiddenQuads narrows it for
    // pieces.
    QuadInstance q{};
    q.centre[0] = box.cx * scale, q.centre[1] = box.cy * scale;
    q.half[0] = box.w * 0.5f * scale, q.half[1] = box.h * 0.5f * scale;
    q.rot[0] = std::cos(box.angle), q.rot[1] = std::sin(box.angle);
    // The corner radius is held to half the shorter side. A box of 100 by 40 with radius 30 at
    // scale 2 gets min(40, 60) = 40 pixels.
    q.radius = std::min(std::min(box.w, box.h) * 0.5f * scale, radius * scale);
    q.alpha = alpha;
    q.uv[0] = uv.u0, q.uv[1] = uv.v0, q.uv[2] = uv.u1, q.uv[3] = uv.v1;
    const float t[4] = {top.r, top.g, top.b, top.a}, b[4] = {bottom.r, bottom.g, bottom.b, bottom.a};
    std::copy(t, t + 4, q.top);
    std::copy(b, b + 4, q.bottom);
    return q;
}

// Writes `bytes` of vertices to the start of a streamed buffer, growing it (at least twofold, and
// binding the new one to the vertex array's binding 0) when they do not fit.
void UploadStreamedVertices(GLuint& buffer, uint64_t& capacity, GLuint vertexArray, GLsizei stride, const void* data,
                            uint64_t bytes) {
    if (bytes > capacity) {
        capacity = std::max(bytes, 2 * capacity);
        glDeleteBuffers(1, &buffer);
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
        glBindVertexArray(vertexArray);
        glBindVertexBuffer(0, buffer, 0, stride);
        glBindVertexArray(0);
    }
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

}  // namespace

bool Renderer::Init(const std::string& versionLine) {
    quadProgram = BuildProgram(kQuadShader, versionLine);
    modelProgram = BuildProgram(kModelShader, versionLine);
    backgroundProgram = BuildProgram(kBackgroundShader, versionLine);
    strokeProgram = BuildProgram(kStrokeShader, versionLine);
    markProgram = BuildProgram(kMarkShader, versionLine);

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

    // Marks: position and texture coordinate as floats, the colour as four normalised bytes.
    static_assert(sizeof(MarkVertex) == 20);
    glGenVertexArrays(1, &markVertexArray);
    glGenBuffers(1, &markBuffer);
    glBindVertexArray(markVertexArray);
    glVertexAttribFormat(0, 2, GL_FLOAT, GL_FALSE, 0);
    glVertexAttribFormat(1, 2, GL_FLOAT, GL_FALSE, 8);
    glVertexAttribFormat(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, 16);
    for (GLuint a = 0; a < 3; ++a) {
        glVertexAttribBinding(a, 0);
        glEnableVertexAttribArray(a);
    }
    glBindVertexArray(0);

    // Quads: six vec4 per instance, the four corners from gl_VertexID.
    static_assert(sizeof(QuadInstance) == 6 * 16);
    glGenVertexArrays(1, &quadVertexArray);
    glGenBuffers(1, &quadBuffer);
    glBindVertexArray(quadVertexArray);
    for (GLuint a = 0; a < 6; ++a) {
        glVertexAttribFormat(a, 4, GL_FLOAT, GL_FALSE, a * 16);
        glVertexAttribBinding(a, 0);
        glEnableVertexAttribArray(a);
    }
    glVertexBindingDivisor(0, 1);
    glBindVertexArray(0);
    glGenSamplers(1, &roundFootprintSampler);
    glSamplerParameteri(roundFootprintSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glSamplerParameteri(roundFootprintSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(roundFootprintSampler, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glSamplerParameteri(roundFootprintSampler, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glSamplerParameterf(roundFootprintSampler, GL_TEXTURE_MAX_ANISOTROPY, 1.0f);
    quadFbLocation = Loc(quadProgram, "uFb");
    quadTexLocation = Loc(quadProgram, "uTex");
    quadUseTexLocation = Loc(quadProgram, "uUseTex");
    quadGreyLocation = Loc(quadProgram, "uGrey");
    return quadProgram && modelProgram && backgroundProgram && strokeProgram && markProgram;
}

void Renderer::Destroy() {
    for (unsigned* p : {&quadProgram, &modelProgram, &backgroundProgram, &strokeProgram, &markProgram}) {
        if (*p) glDeleteProgram(*p);
        *p = 0;
    }
    if (strokeVertexArray) glDeleteVertexArrays(1, &strokeVertexArray);
    if (strokeBuffer) glDeleteBuffers(1, &strokeBuffer);
    if (quadVertexArray) glDeleteVertexArrays(1, &quadVertexArray);
    if (quadBuffer) glDeleteBuffers(1, &quadBuffer);
    if (roundFootprintSampler) glDeleteSamplers(1, &roundFootprintSampler);
    if (markVertexArray) glDeleteVertexArrays(1, &markVertexArray);
    if (markBuffer) glDeleteBuffers(1, &markBuffer);
    markVertexArray = markBuffer = 0;
    markBufferCapacity = 0;
    markVertices.clear();
    roundFootprintSampler = 0;
    strokeVertexArray = strokeBuffer = quadVertexArray = quadBuffer = 0;
    strokeBufferCapacity = quadBufferCapacity = quadBufferUsed = 0;
    quadBatch.clear();
    drawRuns.clear();
    strokeVertices.clear();
    modelDraws.clear();
}

void Renderer::BeginFrame(int width, int height, float s) {
    // Anything left over was gathered with the old size and scale, so it is drawn before they
    // change.
    Flush();
    if (quadBufferCapacity > 0) {
        // A fresh store for this frame's quads: the last frame's draws may still read the old one.
        glBindBuffer(GL_ARRAY_BUFFER, quadBuffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quadBufferCapacity), nullptr, GL_STREAM_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        quadBufferUsed = 0;
    }
    // At least one pixel each way, so a window of no size still gives a valid target.
    fbWidth = std::max(1, width);
    fbHeight = std::max(1, height);
    scale = s;
    marksOnlyStencil = false;  // the target's stencil is unknown until it is cleared
    glViewport(0, 0, fbWidth, fbHeight);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    // Sources carry straight alpha. The alpha channel uses GL_ONE so that coverage adds up: half
    // over half gives 0.5 + 0.5 * 0.5 = 0.75, where weighting by the source alpha would give 0.5.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

void Renderer::ClearTarget(Rgba c) {
    Flush();
    // Blending leaves colours in the target multiplied by their alpha, so the clear colour is
    // brought to the same form: white at alpha 0.5 clears to 0.5 in all four channels.
    glClearColor(c.r * c.a, c.g * c.a, c.b * c.a, c.a);
    // glClear obeys the write masks, so the stencil and depth masks are opened first.
    glStencilMask(255);
    glClearStencil(0);
    glDepthMask(GL_TRUE);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // With the stencil all 0, the marks of two-pass stroke batches can start over from 1.
    strokeStencilMark = 0;
    marksOnlyStencil = true;
}

void Renderer::DrawBackground(const BackgroundParams& p) {
    if (!GridShown(p) && !p.frameOn) return;
    // pendingBackground holds one set of parameters. A background gathered earlier would be drawn
    // with the new ones if it were not flushed first.
    Flush();
    pendingBackground = p;
    QuadInstance whole{};
    // Half extents equal to the centre reach from 0 to the full size: for 1920 by 1080 both are
    // 960 and 540.
    whole.centre[0] = 0.5f * static_cast<float>(fbWidth), whole.centre[1] = 0.5f * static_cast<float>(fbHeight);
    whole.half[0] = whole.centre[0], whole.half[1] = whole.centre[1];
    // The cosine of an angle of zero; left at 0 along with the sine, the pair would not be a
    // rotation.
    whole.rot[0] = 1;
    whole.alpha = 1;
    quadBatch.push_back(whole);
    // blend stays true, so the background is never taken for something that hides quads under it.
    DrawRun run;
    run.count = 1;
    run.kind = DrawRun::Kind::Background;
    drawRuns.push_back(run);
}

// Expects the quad vertex array bound to this flush's instances, as Flush leaves it, and first to
// be an index among them.
void Renderer::DrawBackgroundRun(unsigned first, unsigned count) {
    const BackgroundParams& p = pendingBackground;
    const GLuint pr = backgroundProgram;
    glUseProgram(pr);
    Set2f(pr, "uFb", static_cast<float>(fbWidth), static_cast<float>(fbHeight));
    Set2f(pr, "uCenter", p.centreX, p.centreY);
    // Framebuffer pixels per board unit: zoom 2 at scale 1.5 gives 3.
    Set1f(pr, "uZoom", p.zoom * scale);
    Set1f(pr, "uSpacing", p.gridSpacing);
    Set1f(pr, "uScale", scale);
    // The background may have been gathered for its frame alone; style 0 then keeps the grid off.
    Set1i(pr, "uStyle", GridShown(p) ? p.gridStyle : 0);
    SetColour(pr, "uColor", p.gridColour);
    Set1i(pr, "uFrameOn", p.frameOn ? 1 : 0);
    Set4f(pr, "uFrame", p.frame.x0 * scale, p.frame.y0 * scale, p.frame.x1 * scale, p.frame.y1 * scale);
    Set1f(pr, "uFrameRadius", p.frameRadius * scale);
    Set1f(pr, "uDim", p.dim);
    Set1f(pr, "uBlur", p.blur);
    Set1f(pr, "uFrameLine", p.frameLine);
    glDrawArraysInstancedBaseInstance(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(count), first);
}

void Renderer::DrawQuad(const CardBox& box, Rgba top, Rgba bottom, float radius, unsigned texture, UvRect4 uv,
                        float alpha, unsigned sampler, bool blend) {
    if (!QuadVisible(box, scale, fbWidth, fbHeight)) return;
    const DrawRun* last = drawRuns.empty() ? nullptr : &drawRuns.back();
    if (!last || last->kind != DrawRun::Kind::Quads || texture != last->texture || sampler != last->sampler ||
        blend != last->blend || grey != last->grey) {
        DrawRun run;
        run.texture = texture, run.sampler = sampler, run.blend = blend, run.grey = grey;
        drawRuns.push_back(run);
    }
    ++drawRuns.back().count;
    quadBatch.push_back(MakeQuad(box, top, bottom, radius, uv, alpha, scale));
}

// Writes at quadBufferUsed without moving it on: Flush still needs that offset to bind the
// instances and adds the bytes after drawing.
void Renderer::UploadQuads(const std::vector<QuadInstance>& quads) {
    const uint64_t bytes = quads.size() * sizeof(QuadInstance);
    // The buffer is filled front to back over a frame; when the next run does not fit it is
    // replaced (the driver keeps the old storage for the draws that still read it).
    if (quadBufferUsed + bytes > quadBufferCapacity) {
        // At least doubling keeps replacements rare. The smallest store, 65536 bytes, holds 682
        // instances of 96 bytes.
        quadBufferCapacity = std::max<uint64_t>({bytes, 2 * quadBufferCapacity, 64 * 1024});
        glBindBuffer(GL_ARRAY_BUFFER, quadBuffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quadBufferCapacity), nullptr, GL_STREAM_DRAW);
        quadBufferUsed = 0;
    } else {
        glBindBuffer(GL_ARRAY_BUFFER, quadBuffer);
    }
    glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(quadBufferUsed), static_cast<GLsizeiptr>(bytes),
                    quads.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void Renderer::Flush() {
    if (drawRuns.empty()) return;
    UploadStrokeVertices();
    UploadMarkVertices();
    // Cut away what opaque quads hide, when one has a quad under it.
    quadOpaque.clear();
    bool occludes = false;
    for (const DrawRun& run : drawRuns) {
        occludes = occludes || (!run.blend && quadOpaque.size() + run.count > 1);
        quadOpaque.insert(quadOpaque.end(), run.count, run.blend ? 0 : 1);
    }
    const std::vector<QuadInstance>* drawn = &quadBatch;
    if (occludes) {
        CutHiddenQuads(quadBatch, quadOpaque, fbWidth, fbHeight, quadPieces, quadPieceCounts);
        size_t at = 0;
        for (DrawRun& run : drawRuns) {
            uint32_t count = 0;
            for (uint32_t k = 0; k < run.count; ++k) count += quadPieceCounts[at++];
            run.count = count;
        }
        drawn = &quadPieces;
    }

    const uint64_t bytes = drawn->size() * sizeof(QuadInstance);
    if (bytes > 0) UploadQuads(*drawn);
    glBindVertexArray(quadVertexArray);
    glBindVertexBuffer(0, quadBuffer, static_cast<GLintptr>(quadBufferUsed), sizeof(QuadInstance));
    GLuint first = 0;
    bool quadState = false;  // the quad program in use, its clip planes on
    auto setQuadState = [&](bool on) {
        if (on == quadState) return;
        quadState = on;
        for (GLenum plane = GL_CLIP_DISTANCE0; plane < GL_CLIP_DISTANCE0 + 4; ++plane)
            on ? glEnable(plane) : glDisable(plane);
        if (!on) return;
        glUseProgram(quadProgram);
        glUniform2f(quadFbLocation, static_cast<float>(fbWidth), static_cast<float>(fbHeight));
        glUniform1i(quadTexLocation, 0);
    };
    for (const DrawRun& run : drawRuns) {
        if (run.kind == DrawRun::Kind::Strokes) {
            setQuadState(false);
            DrawStrokeRun(run);
            glBindVertexArray(quadVertexArray);
            continue;
        }
        if (run.kind == DrawRun::Kind::Marks) {
            setQuadState(false);
            DrawMarkRun(run);
            glBindVertexArray(quadVertexArray);
            continue;
        }
        if (run.kind == DrawRun::Kind::Model) {
            // The card's mask first, in the pieces of it that show, then the model inside it.
            if (run.count > 0) {
                BeginModelMask(modelDraws[run.model]);
                setQuadState(true);
                glUniform1i(quadUseTexLocation, 0);
                glUniform1i(quadGreyLocation, 0);
                glDrawArraysInstancedBaseInstance(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(run.count), first);
                setQuadState(false);
                DrawModelRun(modelDraws[run.model]);
                glBindVertexArray(quadVertexArray);
            }
            first += run.count;
            continue;
        }
        if (run.count == 0) continue;
        const bool background = run.kind == DrawRun::Kind::Background;
        setQuadState(!background);
        if (background) {
            DrawBackgroundRun(first, run.count);
            first += run.count;
            continue;
        }
        glUniform1i(quadUseTexLocation, run.texture != 0 ? 1 : 0);
        glUniform1i(quadGreyLocation, run.grey ? 1 : 0);
        if (run.texture) {
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, run.texture);
            glBindSampler(0, run.sampler);
        }
        if (!run.blend) glDisable(GL_BLEND);
        glDrawArraysInstancedBaseInstance(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(run.count), first);
        if (!run.blend) glEnable(GL_BLEND);
        first += run.count;
    }
    setQuadState(false);
    glBindSampler(0, 0);
    glBindVertexArray(0);
    quadBufferUsed += bytes;
    quadBatch.clear();
    drawRuns.clear();
    strokeVertices.clear();
    markVertices.clear();
    modelDraws.clear();
}

void Renderer::DrawTintedQuad(const CardBox& box, Rgba tint, unsigned texture, UvRect4 uv, const Rect& clip) {
    if (texture == 0 || !QuadVisible(box, scale, fbWidth, fbHeight)) return;
    const DrawRun* last = drawRuns.empty() ? nullptr : &drawRuns.back();
    if (!last || last->kind != DrawRun::Kind::Quads || texture != last->texture || last->sampler != 0 || !last->blend ||
        last->grey) {
        DrawRun run;
        run.texture = texture;
        drawRuns.push_back(run);
    }
    ++drawRuns.back().count;
    QuadInstance q = MakeQuad(box, tint, tint, 0, uv, 1.0f, scale);
    q.clip[0] = clip.x0 * scale, q.clip[1] = clip.y0 * scale, q.clip[2] = clip.x1 * scale, q.clip[3] = clip.y1 * scale;
    quadBatch.push_back(q);
}

void Renderer::DrawMarkTriangles(const MarkVertex* vertices, size_t count, unsigned texture, const Rect& clip) {
    if (count < 3 || texture == 0) return;
    const float c[4] = {clip.x0 * scale, clip.y0 * scale, clip.x1 * scale, clip.y1 * scale};
    const auto first = static_cast<uint32_t>(markVertices.size());
    const auto added = static_cast<uint32_t>(count / 3 * 3);
    for (size_t i = 0; i < added; ++i) {
        MarkVertex v = vertices[i];
        v.x *= scale, v.y *= scale;
        markVertices.push_back(v);
    }
    DrawRun* last = drawRuns.empty() ? nullptr : &drawRuns.back();
    if (last && last->kind == DrawRun::Kind::Marks && last->texture == texture && std::equal(c, c + 4, last->clip) &&
        last->markFirst + last->markCount == first) {
        last->markCount += added;
        return;
    }
    DrawRun run;
    run.kind = DrawRun::Kind::Marks;
    run.texture = texture;
    run.markFirst = first;
    run.markCount = added;
    std::copy(c, c + 4, run.clip);
    drawRuns.push_back(run);
}

void Renderer::UploadMarkVertices() {
    if (markVertices.empty()) return;
    UploadStreamedVertices(markBuffer, markBufferCapacity, markVertexArray, sizeof(MarkVertex), markVertices.data(),
                           markVertices.size() * sizeof(MarkVertex));
}

void Renderer::DrawMarkRun(const DrawRun& run) {
    const GLuint pr = markProgram;
    glUseProgram(pr);
    Set2f(pr, "uFb", static_cast<float>(fbWidth), static_cast<float>(fbHeight));
    Set4f(pr, "uClip", run.clip[0], run.clip[1], run.clip[2], run.clip[3]);
    Set1i(pr, "uTex", 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, run.texture);
    glBindSampler(0, 0);
    for (GLenum plane = GL_CLIP_DISTANCE0; plane < GL_CLIP_DISTANCE0 + 4; ++plane) glEnable(plane);
    glBindVertexArray(markVertexArray);
    glDrawArrays(GL_TRIANGLES, static_cast<GLint>(run.markFirst), static_cast<GLsizei>(run.markCount));
    for (GLenum plane = GL_CLIP_DISTANCE0; plane < GL_CLIP_DISTANCE0 + 4; ++plane) glDisable(plane);
    glBindVertexArray(0);
}

void Renderer::DrawTexturedQuad(const GpuTexture& texture, const CardBox& box, UvRect4 uv, float alpha, float radius) {
    if (texture.name == 0) return;
    // Texels per pixel across and down: when the two are close the footprint is round (a picture
    // shown at its own proportions, at any size and turn) and plain trilinear filtering gives the
    // same picture as the texture's anisotropic filtering, for a fraction of the cost.
    const float across = std::fabs(uv.u1 - uv.u0) * static_cast<float>(texture.width) / std::max(1e-6f, box.w);
    const float down = std::fabs(uv.v1 - uv.v0) * static_cast<float>(texture.height) / std::max(1e-6f, box.h);
    // Only the ratio counts, so the scale drops out. A 2000 by 1000 picture in a 400 by 200 box
    // gives 5 and 5, which is round; in a 400 by 100 box it gives 5 and 10, and 10 is not under
    // 7.5, so the texture's own filtering is used.
    const bool round = across > 0 && down > 0 && across < 1.5f * down && down < 1.5f * across;
    // An opaque picture at full strength with square corners needs no blending: where it lies it
    // replaces what is under it, and its edges are smoothed by the samples it covers.
    const bool blend = !(texture.opaque && alpha >= 1.0f && radius <= 0.0f);
    DrawQuad(box, {1, 1, 1, 1}, {1, 1, 1, 1}, radius, texture.name, uv, alpha, round ? roundFootprintSampler : 0,
             blend);
}

// Blending keeps its default of true, so even a fully opaque colour quad does not cut what lies
// under it.
void Renderer::DrawColourQuad(const CardBox& box, Rgba top, Rgba bottom, float radius) {
    DrawQuad(box, top, bottom, radius, 0, UvRect4{}, 1.0f);
}

void Renderer::DrawStrokes(const std::vector<StrokeSegment>& segments, bool twoPass) {
    if (segments.empty()) return;
    const auto first = static_cast<uint32_t>(strokeVertices.size());
    AppendStrokeVertices(segments, scale, strokeVertices);
    const auto count = static_cast<uint32_t>(strokeVertices.size()) - first;
    // One-pass batches that follow one another draw the same as one; a two-pass batch is drawn
    // once per pixel within itself only, so it stays apart.
    if (!twoPass && !drawRuns.empty() && drawRuns.back().kind == DrawRun::Kind::Strokes && !drawRuns.back().twoPass) {
        drawRuns.back().strokeCount += count;
        return;
    }
    DrawRun run;
    run.kind = DrawRun::Kind::Strokes;
    run.twoPass = twoPass;
    run.strokeFirst = first;
    run.strokeCount = count;
    drawRuns.push_back(run);
}

void Renderer::UploadStrokeVertices() {
    if (strokeVertices.empty()) return;
    UploadStreamedVertices(strokeBuffer, strokeBufferCapacity, strokeVertexArray, sizeof(StrokeVertex),
                           strokeVertices.data(), strokeVertices.size() * sizeof(StrokeVertex));
}

void Renderer::DrawStrokeRun(const DrawRun& run) {
    const GLuint pr = strokeProgram;
    glUseProgram(pr);
    Set2f(pr, "uFb", static_cast<float>(fbWidth), static_cast<float>(fbHeight));
    glBindVertexArray(strokeVertexArray);
    const auto first = static_cast<GLint>(run.strokeFirst);
    const auto count = static_cast<GLsizei>(run.strokeCount);
    if (!run.twoPass) {
        Set1i(pr, "uPass", 0);
        glDrawArrays(GL_TRIANGLES, first, count);
    } else {
        // A pixel is drawn once per batch: its interior pass marks it, and the edge pass leaves
        // what the interior covered.
        glStencilMask(255);
        // Marks run from 1 to 255, as 0 is the cleared value and the stencil is compared in 8
        // bits. The batch after mark 255 clears and starts from 1 again.
        if (!marksOnlyStencil || strokeStencilMark >= 255) {
            glClearStencil(0);
            glClear(GL_STENCIL_BUFFER_BIT);
            strokeStencilMark = 0;
            marksOnlyStencil = true;
        }
        const int mark = ++strokeStencilMark;
        glEnable(GL_STENCIL_TEST);
        // Older marks do not block a new batch: with mark 4, a pixel holding 3 passes and becomes
        // 4, and the batch's next segment over it fails.
        glStencilFunc(GL_NOTEQUAL, mark, 255);
        glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
        Set1i(pr, "uPass", 1);
        glDrawArrays(GL_TRIANGLES, first, count);
        Set1i(pr, "uPass", 2);
        glDrawArrays(GL_TRIANGLES, first, count);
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
    const HalfExtent e = TurnedHalfExtent(box.w * 0.5f, box.h * 0.5f, c, s);
    const float bx0 = (box.cx - e.x) * scale, bx1 = (box.cx + e.x) * scale;
    const float by0 = (box.cy - e.y) * scale, by1 = (box.cy + e.y) * scale;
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

    ModelDraw draw;
    draw.model = &model;
    draw.left = left, draw.bottom = bottom, draw.width = vw, draw.height = vh;
    draw.mvp = mvp;
    draw.view = cam.view;
    draw.shading = view.shading;
    draw.wireframe = view.wireframe;
    draw.wireColour = wireColour;
    draw.grey = grey;
    modelDraws.push_back(draw);
    // The card's mask is a quad among the gathered ones, so that what opaque pictures over the
    // card hide of it is left out of the mask, and the model is drawn only where it shows.
    DrawRun run;
    run.kind = DrawRun::Kind::Model;
    run.model = static_cast<uint32_t>(modelDraws.size() - 1);
    run.count = 1;
    drawRuns.push_back(run);
    quadBatch.push_back(MakeQuad(box, {1, 1, 1, 1}, {1, 1, 1, 1}, radius, UvRect4{}, 1.0f, scale));
}

void Renderer::BeginModelMask(const ModelDraw& draw) {
    // The mask's value of 1 could pass for the mark of a stroke batch, so the next two-pass batch
    // has to clear the stencil first.
    marksOnlyStencil = false;
    glEnable(GL_SCISSOR_TEST);
    // The scissor also confines the clear below to the card's rectangle.
    glScissor(draw.left, draw.bottom, draw.width, draw.height);
    glStencilMask(255);
    glClearStencil(0);
    glDepthMask(GL_TRUE);
    glClearDepth(1.0);
    // A fresh depth for each model: cards overlap in drawing order, and depth left by one
    // underneath must not hide this one.
    glClear(GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 1, 255);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
}

void Renderer::DrawModelRun(const ModelDraw& draw) {
    const GpuModel& model = *draw.model;
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilFunc(GL_EQUAL, 1, 255);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);

    glViewport(draw.left, draw.bottom, draw.width, draw.height);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    const GLuint pr = modelProgram;
    glUseProgram(pr);
    glUniformMatrix4fv(Loc(pr, "uMVP"), 1, GL_FALSE, draw.mvp.m);
    glUniformMatrix4fv(Loc(pr, "uView"), 1, GL_FALSE, draw.view.m);
    Set1i(pr, "uTex", 0);
    glBindVertexArray(model.vertexArray);
    Set1i(pr, "uShading", draw.shading);
    Set1i(pr, "uGrey", draw.grey ? 1 : 0);
    if (draw.wireframe) {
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
    if (draw.wireframe) {
        glDisable(GL_POLYGON_OFFSET_FILL);
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        Set1i(pr, "uShading", 3);
        SetColour(pr, "uBaseColor", draw.wireColour);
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
