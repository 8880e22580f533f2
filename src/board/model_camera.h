// The orbit camera that frames a model inside its card.
#pragma once

#include "board/card_box.h"
#include "board/mat4.h"

namespace pinwall {

// The item's view of its model.
struct ModelView {
    float yaw = 0.6f, pitch = 0.35f;
    float viewZoom = 1;
    float panX = 0, panY = 0;
    int shading = 0;  // 0 lit, 1 clay, 2 normals
    bool wireframe = false;
};

struct Item;
struct ModelMark;

// A model item's current view, and the view a comment was drawn from (its shading and wire
// overlay stay at their defaults).
ModelView ItemModelView(const Item& model);
ModelView MarkModelView(const ModelMark& mark);

struct ModelCamera {
    Vec3 eye, target, right, up, forward;
    float t = 0;  // tan of half the vertical field of view
    float aspect = 1, nearPlane = 0.01f, farPlane = 1;
    Mat4 view, projection;
    CardBox card;
};

ModelCamera MakeModelCamera(Vec3 centre, float radius, const CardBox& card, const ModelView& view);

struct CardPoint {
    bool ok = false;     // false when the point is behind the eye
    float x = 0, y = 0;  // window units
    float depth = 0;     // 0..1
    float w = 0;
};
CardPoint ProjectToCard(const ModelCamera& camera, Vec3 point);

struct Ray {
    Vec3 origin, direction;
};
Ray RayThroughCard(const ModelCamera& camera, float x, float y);

}  // namespace pinwall
