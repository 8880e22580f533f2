// The OpenGL layer under everything drawn on the board: five shader programs, a streaming stroke
// buffer and a handful of draw calls. Quads, whatever their textures, batches of strokes and models
// in their cards are gathered and drawn together, in order, as one draw per run of quads that share
// a texture, per stroke batch and per model; clearing the target and Flush first draw what was
// gathered so far. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/card_box.h"
#include "board/geometry.h"
#include "board/mat4.h"
#include "board/model_camera.h"
#include "media/gpu_handles.h"
#include "media/model/model_data.h"
#include "media/picture/rgba_image.h"
#include "render/stroke_geometry.h"

namespace pinwall {

struct UvRect4 {
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

struct BackgroundParams {
    int gridStyle = 1;               // 0 none, 1 dots, 2 lines, 3 dashed lines, 4 crosses, 5 crosses with faint dashes
    float centreX = 0, centreY = 0;  // board units
    float zoom = 1;
    float gridSpacing = 64;
    Rgba gridColour{1, 1, 1, 0.1f};
    bool frameOn = false;
    Rect frame;  // window units
    float frameRadius = 0;
    float dim = 0;
    float blur = 0;
    float frameLine = 0;
};

// A clip side far enough out to leave any quad whole.
inline constexpr float kUnclipped = 1e9f;

// One quad of a batch, as the quad shader reads it per instance.
struct QuadInstance {
    float centre[2], half[2];     // framebuffer pixels
    float rot[2], radius, alpha;  // cos and sin of the angle; corner radius in pixels
    float uv[4];                  // u0, v0, u1, v1
    float top[4], bottom[4];      // the colour's gradient, when there is no texture
    // x0, y0, x1, y1 in framebuffer pixels: only the part of the quad inside is drawn.
    float clip[4] = {-kUnclipped, -kUnclipped, kUnclipped, kUnclipped};
};

// One step of what is gathered and drawn at the next flush, in order.
struct DrawRun {
    enum class Kind : uint8_t {
        Quads,       // consecutive quads drawn with the same texture, sampler and blending
        Background,  // the board's background: its own program, each instance a rectangle of it (at
                     // first the whole target), as pictures over it leave it showing
        Strokes,     // a batch of strokes: hides nothing and is drawn whole, but opaque quads
                     // gathered after it still cut what lies under both
        Model,       // a model in its card: the run's quad is the card's mask, and the model is
                     // drawn where the mask shows
        Marks,       // triangles of an item's marks (badge pills, discs, lines) in one texture,
                     // inside a clip rectangle; like strokes they hide nothing and are drawn whole
    };
    Kind kind = Kind::Quads;
    unsigned texture = 0;  // 0: colour quads
    unsigned sampler = 0;  // 0: the texture's own filtering
    bool blend = true;     // false: each quad replaces what is under it
    bool grey = false;     // shown as its luminance
    uint32_t count = 0;    // quads (none for strokes)
    // Strokes: drawn in two passes or one, and their vertices among the gathered stroke vertices.
    bool twoPass = false;
    uint32_t strokeFirst = 0, strokeCount = 0;
    // A model: its index among the gathered model draws.
    uint32_t model = 0;
    // Marks: their vertices among the gathered mark vertices, and the clip rectangle (x0, y0, x1,
    // y1, framebuffer pixels).
    uint32_t markFirst = 0, markCount = 0;
    float clip[4] = {-kUnclipped, -kUnclipped, kUnclipped, kUnclipped};
};

// A vertex of the triangles of marks: window units, texture coordinates, and a colour packed as
// RGBA8 with red in the lowest byte, straight alpha.
struct MarkVertex {
    float x = 0, y = 0, u = 0, v = 0;
    uint32_t colour = 0;
};

// A model gathered for drawing at the next flush; the model must live until then.
struct ModelDraw {
    const GpuModel* model = nullptr;
    int left = 0, bottom = 0, width = 0, height = 0;  // scissor and viewport, framebuffer pixels
    Mat4 mvp, view;
    int shading = 0;
    bool wireframe = false;
    Rgba wireColour;
    bool grey = false;
};

struct ItemMarkPainter;

struct Renderer {
    unsigned quadProgram = 0, modelProgram = 0, backgroundProgram = 0, strokeProgram = 0;
    unsigned strokeVertexArray = 0, strokeBuffer = 0;
    uint64_t strokeBufferCapacity = 0;
    unsigned quadVertexArray = 0, quadBuffer = 0;
    uint64_t quadBufferCapacity = 0, quadBufferUsed = 0;  // bytes
    std::vector<QuadInstance> quadBatch;                  // gathered, not drawn yet
    std::vector<DrawRun> drawRuns;                        // how they are drawn, in order
    std::vector<QuadInstance> quadPieces;                 // the batch with its hidden parts cut away
    std::vector<uint8_t> quadOpaque;
    std::vector<uint32_t> quadPieceCounts;
    BackgroundParams pendingBackground;  // for a background run among the gathered quads
    // Trilinear filtering without anisotropy, for pictures drawn at about their own proportions:
    // their footprint on the texture is round, and anisotropic filtering would only cost time.
    unsigned roundFootprintSampler = 0;
    int quadFbLocation = -1, quadTexLocation = -1, quadUseTexLocation = -1, quadGreyLocation = -1;
    // Quads and models gathered while this is set are shown as their luminance (Rec. 709 weights
    // on the displayed values); what is read back for colour picking is drawn without it.
    bool grey = false;
    int fbWidth = 1, fbHeight = 1;
    float scale = 1;
    std::vector<StrokeVertex> strokeVertices;  // of the gathered stroke batches
    std::vector<ModelDraw> modelDraws;         // of the gathered models
    unsigned markProgram = 0, markVertexArray = 0, markBuffer = 0;
    uint64_t markBufferCapacity = 0;
    std::vector<MarkVertex> markVertices;  // of the gathered marks, framebuffer pixels
    // Draws the marks that belong to each item (note text, badges, pins...) with the item, for the
    // window and for offscreen renders alike; none when null.
    ItemMarkPainter* marks = nullptr;
    // Each batch of strokes drawn in two passes marks the stencil with a value of its own, so the
    // stencil need not be cleared before every batch: only when the values run out, or when
    // something else wrote to it since it was last cleared (marksOnlyStencil false).
    int strokeStencilMark = 0;
    bool marksOnlyStencil = false;

    // versionLine is "#version 460 core" or "#version 450 core", as the context allows.
    bool Init(const std::string& versionLine);
    void Destroy();
    void BeginFrame(int width, int height, float scale);
    void ClearTarget(Rgba colour);
    // The background is gathered like a quad, under everything gathered after it, so that what
    // opaque pictures hide of it is not drawn.
    void DrawBackground(const BackgroundParams& p);
    // blend false: the quad is opaque throughout (an opaque texture at full strength, square
    // corners) and replaces what is under it, which saves reading the target back.
    void DrawQuad(const CardBox& box, Rgba top, Rgba bottom, float radius, unsigned texture, UvRect4 uv, float alpha,
                  unsigned sampler = 0, bool blend = true);
    void DrawTexturedQuad(const GpuTexture& texture, const CardBox& box, UvRect4 uv, float alpha, float radius);
    void DrawColourQuad(const CardBox& box, Rgba top, Rgba bottom, float radius);
    // Strokes and models are gathered like quads and drawn at the next flush (a model must live
    // until then). twoPass: a pixel is drawn once however many of the batch's segments cover it
    // (translucent strokes without darker joins).
    void DrawStrokes(const std::vector<StrokeSegment>& segments, bool twoPass);
    void DrawModel(const GpuModel& model, const CardBox& box, float radius, const ModelView& view, Rgba wireColour);
    // A textured quad whose texels are multiplied by tint (the glyphs of board text, from the font
    // atlas), drawn only inside clip (window units); like every quad, what opaque quads gathered
    // later hide of it is not drawn.
    void DrawTintedQuad(const CardBox& box, Rgba tint, unsigned texture, UvRect4 uv, const Rect& clip);
    // Triangles (three vertices each, window units), their texels multiplied by their colours,
    // inside clip (window units). texture must not be 0.
    void DrawMarkTriangles(const MarkVertex* vertices, size_t count, unsigned texture, const Rect& clip);
    // Draws what was gathered, leaving out what opaque quads gathered after a quad hide of it. Called
    // before anything else touches the target: other draws, reading pixels, the interface drawn on
    // top, switching framebuffers.
    void Flush();
    // Draws count rectangles of the gathered background, from instance first on.
    void DrawBackgroundRun(unsigned first, unsigned count);
    // Puts what was gathered into the buffers the draws read.
    void UploadQuads(const std::vector<QuadInstance>& quads);
    void UploadStrokeVertices();
    void UploadMarkVertices();
    void DrawMarkRun(const DrawRun& run);
    // Draws one gathered stroke batch from the stroke buffer.
    void DrawStrokeRun(const DrawRun& run);
    // A gathered model: the stencil and depth of its box cleared and set to take the card's mask,
    // then, once the mask is drawn, the model where the mask lies.
    void BeginModelMask(const ModelDraw& draw);
    void DrawModelRun(const ModelDraw& draw);
};

// Textures.
bool UploadPicture(GpuTexture& texture, int width, int height, const uint8_t* rgba);
// The same for one byte of grey a pixel: a one-channel texture shown as grey, opaque.
bool UploadGreyPicture(GpuTexture& texture, int width, int height, const uint8_t* grey);
void CreateVideoTexture(GpuTexture& texture, int width, int height);
void UpdateVideoTexture(const GpuTexture& texture, const uint8_t* bgra);
bool ReadTexel(const GpuTexture& texture, int x, int y, uint8_t out[4]);
// The whole texture as RGBA rows, top row first; false for none.
bool ReadTexture(const GpuTexture& texture, std::vector<uint8_t>& rgba);
// One pixel of the bound read framebuffer, y counted from the top of a framebuffer fbHeight high.
bool ReadFramePixel(int x, int y, int fbHeight, uint8_t out[4]);
void ReleaseTexture(GpuTexture& texture);

// Meshes.
bool UploadModel(GpuModel& model, const ModelData& data, const std::vector<RgbaImage>* images);
void ReleaseModel(GpuModel& model);

// Quads whose rotated bounds lie wholly outside the framebuffer are skipped before any GL call.
bool QuadVisible(const CardBox& box, float scale, int fbWidth, int fbHeight);

}  // namespace pinwall

namespace pinwall {
// Deletes the GPU objects retired since the last call (main thread, context current).
void DeleteRetiredGpuObjects();
}  // namespace pinwall
