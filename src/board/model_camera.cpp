#include "board/model_camera.h"

#include <algorithm>
#include <cmath>

#include "board/item.h"
#include "board/model_mark.h"

namespace pinwall {

ModelView ItemModelView(const Item& m) { return {m.yaw, m.pitch, m.viewZoom, m.panX, m.panY, m.shading, m.wireframe}; }

ModelView MarkModelView(const ModelMark& mark) {
    ModelView v;
    v.yaw = mark.yaw;
    v.pitch = mark.pitch;
    v.viewZoom = mark.viewZoom;
    v.panX = mark.panX;
    v.panY = mark.panY;
    return v;
}

ModelCamera MakeModelCamera(Vec3 c, float r, const CardBox& card, const ModelView& v) {
    ModelCamera cam;
    cam.card = card;
    const float pi = 3.14159265358979f;
    const float fov = 30.0f * pi / 180.0f;
    cam.t = std::tan(fov * 0.5f);
    cam.aspect = std::max(0.001f, card.w) / std::max(0.001f, card.h);
    // A card narrower than it is tall is limited by its horizontal angle: aspect 0.5 gives about
    // 15.3 degrees instead of 30.
    const float fit = cam.aspect < 1 ? 2.0f * std::atan(cam.aspect * cam.t) : fov;
    // The sphere touches the edge of the view at r / sin(fit / 2); 5% is added as a border. For r
    // = 1 on a square card at zoom 1 that is about 4.06, and zoom 2 halves it.
    const float L = r / std::sin(fit * 0.5f) * 1.05f / std::max(0.05f, v.viewZoom);

    Vec3 d{std::sin(v.yaw) * std::cos(v.pitch), std::sin(v.pitch), std::cos(v.yaw) * std::cos(v.pitch)};
    cam.right = NormalizeOr({d.z, 0, -d.x}, {0, 0, 1});
    cam.up = Cross(d, cam.right);
    cam.forward = d * -1.0f;
    // Pan is measured in radii, and the eye moves along with the target, so panning never turns
    // the view.
    cam.target = c + cam.right * (r * v.panX) + cam.up * (r * v.panY);
    cam.eye = cam.target + d * L;

    Vec3 f = NormalizeOr(cam.target - cam.eye, {0, 0, 1});
    Vec3 side = NormalizeOr(Cross(f, {0, 1, 0}), {0, 0, 1});
    Vec3 up2 = Cross(side, f);
    Mat4& m = cam.view;
    m.At(0, 0) = side.x, m.At(0, 1) = side.y, m.At(0, 2) = side.z, m.At(0, 3) = -Dot(side, cam.eye);
    m.At(1, 0) = up2.x, m.At(1, 1) = up2.y, m.At(1, 2) = up2.z, m.At(1, 3) = -Dot(up2, cam.eye);
    m.At(2, 0) = -f.x, m.At(2, 1) = -f.y, m.At(2, 2) = -f.z, m.At(2, 3) = Dot(f, cam.eye);
    m.At(3, 0) = 0, m.At(3, 1) = 0, m.At(3, 2) = 0, m.At(3, 3) = 1;

    const float pan = std::sqrt(v.panX * v.panX + v.panY * v.panY);
    cam.farPlane = L + 1.5f * r + pan * r;
    // Zooming in can bring the eye inside the padded sphere, where the first term drops to zero or
    // below; the floor keeps the near plane in front of the eye.
    cam.nearPlane = std::max(L - 1.5f * r - pan * r, 0.01f * L);
    Mat4& p = cam.projection;
    p = Mat4{};
    p.At(0, 0) = 1.0f / (cam.t * cam.aspect);
    p.At(1, 1) = 1.0f / cam.t;
    p.At(2, 2) = (cam.farPlane + cam.nearPlane) / (cam.nearPlane - cam.farPlane);
    // Makes clip w the distance in front of the eye, which ProjectToCard tests before dividing.
    p.At(3, 2) = -1;
    p.At(2, 3) = 2 * cam.farPlane * cam.nearPlane / (cam.nearPlane - cam.farPlane);
    p.At(3, 3) = 0;
    return cam;
}

CardPoint ProjectToCard(const ModelCamera& cam, Vec3 point) {
    CardPoint out;
    float in[4] = {point.x, point.y, point.z, 1}, viewPos[4], clip[4];
    Transform(cam.view, in, viewPos);
    Transform(cam.projection, viewPos, clip);
    if (clip[3] <= 1e-6f) return out;
    const float lx = clip[0] / clip[3] * cam.card.w * 0.5f;
    // Clip y points up while card y points down, hence the minus sign here and again in
    // RayThroughCard.
    const float ly = -clip[1] / clip[3] * cam.card.h * 0.5f;
    const float c = std::cos(cam.card.angle), s = std::sin(cam.card.angle);
    out.ok = true;
    out.x = cam.card.cx + lx * c - ly * s;
    out.y = cam.card.cy + lx * s + ly * c;
    out.depth = clip[2] / clip[3] * 0.5f + 0.5f;
    out.w = clip[3];
    return out;
}

Ray RayThroughCard(const ModelCamera& cam, float x, float y) {
    const float dx = x - cam.card.cx, dy = y - cam.card.cy;
    // Turns the point back by the card's angle, so that a and b lie along its unrotated sides.
    const float c = std::cos(-cam.card.angle), s = std::sin(-cam.card.angle);
    const float a = dx * c - dy * s, b = dx * s + dy * c;
    const float rx = a / std::max(1e-6f, cam.card.w * 0.5f) * cam.t * cam.aspect;
    const float ry = -b / std::max(1e-6f, cam.card.h * 0.5f) * cam.t;
    Ray ray;
    ray.origin = cam.eye;
    ray.direction = NormalizeOr(cam.right * rx + cam.up * ry + cam.forward, {0, 0, 1});
    return ray;
}

}  // namespace pinwall
