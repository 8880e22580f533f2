/*
 * Flattens 3D polylines into card strokes. One camera, made from the mark's view and the model's
 * bounding sphere, serves all strokes, and the card is placed so that a projected position divided
 * by its size gives the fraction that is stored.
 */
#include "formats/legacy_comment_strokes.h"

#include <algorithm>
#include <cmath>

#include "board/model_camera.h"
#include "media/model/model_sphere.h"

namespace pinwall {

std::vector<CommentStroke> ConvertLegacyCommentStrokes(const ModelMark& mark, const LegacyCommentStrokes& old,
                                                       const ModelData& model, float cardW, float cardH) {
    const ModelSphere sphere = ModelBoundingSphere(model);
    const float w = std::max(0.001f, cardW), h = std::max(0.001f, cardH);
    const CardBox card{w * 0.5f, h * 0.5f, w, h, 0};
    const ModelCamera camera = MakeModelCamera(sphere.centre, sphere.radius, card, MarkModelView(mark));

    std::vector<CommentStroke> out;
    out.reserve(old.strokes.size());
    for (const auto& points : old.strokes) {
        CommentStroke stroke;
        stroke.colour = mark.colour;
        float depth = 0;
        for (const auto& p : points) {
            const CardPoint q = ProjectToCard(camera, {p[0], p[1], p[2]});
            if (!q.ok) continue;
            stroke.points.push_back({q.x / w, q.y / h});
            depth = q.w;
        }
        // The floor on the depth prevents a division by zero. If no point of a stroke projected,
        // depth is still 0 and the clamp decides the width.
        const float frustumHeight = 2.0f * std::max(0.000001f, depth) * camera.t;
        stroke.width = std::clamp(old.width / frustumHeight, 0.0005f, 0.1f);
        out.push_back(std::move(stroke));
    }
    return out;
}

}  // namespace pinwall
