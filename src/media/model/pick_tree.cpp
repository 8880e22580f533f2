#include "media/model/pick_tree.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "media/model/model_asset.h"

namespace pinwall {
namespace {

constexpr uint32_t kLeafTriangles = 5;

Vec3 Corner(const ModelData& data, uint32_t index) {
    const ModelVertex& v = data.vertices[index];
    return {v.px, v.py, v.pz};
}

float Axis(Vec3 v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

}  // namespace

PickTree BuildPickTree(const ModelData& data) {
    PickTree tree;
    const size_t triangles = data.indices.size() / 3;
    std::vector<Vec3> centroids(triangles);
    for (size_t t = 0; t < triangles; ++t) {
        const uint32_t a = data.indices[3 * t], b = data.indices[3 * t + 1], c = data.indices[3 * t + 2];
        const size_t n = data.vertices.size();
        if (a >= n || b >= n || c >= n) continue;
        const Vec3 pa = Corner(data, a), pb = Corner(data, b), pc = Corner(data, c);
        const Vec3 centre = (pa + pb + pc) * (1.0f / 3.0f);
        if (!std::isfinite(centre.x) || !std::isfinite(centre.y) || !std::isfinite(centre.z)) continue;
        centroids[t] = centre;
        tree.order.push_back(static_cast<uint32_t>(t));
    }
    if (tree.order.empty()) return tree;

    // Built with an explicit stack: a deep split chain never grows the call stack.
    tree.nodes.push_back(PickNode{{}, {}, 0, static_cast<uint32_t>(tree.order.size()), -1, -1});
    std::vector<int32_t> pending{0};
    while (!pending.empty()) {
        const int32_t index = pending.back();
        pending.pop_back();
        PickNode node = tree.nodes[index];
        float lo[3], hi[3], clo[3], chi[3];
        for (int k = 0; k < 3; ++k) {
            lo[k] = clo[k] = std::numeric_limits<float>::max();
            hi[k] = chi[k] = std::numeric_limits<float>::lowest();
        }
        for (uint32_t i = node.first; i < node.first + node.count; ++i) {
            const uint32_t t = tree.order[i];
            for (int corner = 0; corner < 3; ++corner) {
                const Vec3 p = Corner(data, data.indices[3 * t + corner]);
                for (int k = 0; k < 3; ++k) {
                    lo[k] = std::min(lo[k], Axis(p, k));
                    hi[k] = std::max(hi[k], Axis(p, k));
                }
            }
            for (int k = 0; k < 3; ++k) {
                clo[k] = std::min(clo[k], Axis(centroids[t], k));
                chi[k] = std::max(chi[k], Axis(centroids[t], k));
            }
        }
        std::copy(lo, lo + 3, node.lo);
        std::copy(hi, hi + 3, node.hi);
        const float ex = chi[0] - clo[0], ey = chi[1] - clo[1], ez = chi[2] - clo[2];
        const float widest = std::max({ex, ey, ez});
        if (node.count < kLeafTriangles || !(widest > 0)) {
            tree.nodes[index] = node;
            continue;
        }
        const int axis = ex >= ey && ex >= ez ? 0 : ey >= ez ? 1 : 2;
        const uint32_t half = node.count / 2;
        auto begin = tree.order.begin() + node.first;
        std::nth_element(begin, begin + half, begin + node.count,
                         [&](uint32_t a, uint32_t b) { return Axis(centroids[a], axis) < Axis(centroids[b], axis); });
        node.left = static_cast<int32_t>(tree.nodes.size());
        node.right = node.left + 1;
        tree.nodes[index] = node;
        tree.nodes.push_back(PickNode{{}, {}, node.first, half, -1, -1});
        tree.nodes.push_back(PickNode{{}, {}, node.first + half, node.count - half, -1, -1});
        pending.push_back(node.left);
        pending.push_back(node.right);
    }
    return tree;
}

std::optional<Vec3> PickRay(const PickTree& tree, const ModelData& data, Vec3 o, Vec3 d) {
    if (tree.nodes.empty()) return std::nullopt;
    float inv[3], origin[3] = {o.x, o.y, o.z};
    const float dir[3] = {d.x, d.y, d.z};
    for (int k = 0; k < 3; ++k) inv[k] = std::fabs(dir[k]) <= 1e-12f ? std::copysign(1e12f, dir[k]) : 1.0f / dir[k];
    float best = std::numeric_limits<float>::max();
    bool hit = false;
    std::vector<int32_t> stack{0};
    while (!stack.empty()) {
        const PickNode& node = tree.nodes[stack.back()];
        stack.pop_back();
        float t0 = 0, t1 = best;
        for (int k = 0; k < 3 && t0 <= t1; ++k) {
            float a = (node.lo[k] - origin[k]) * inv[k], b = (node.hi[k] - origin[k]) * inv[k];
            if (a > b) std::swap(a, b);
            t0 = std::max(t0, a);
            t1 = std::min(t1, b);
        }
        if (!(t0 <= t1)) continue;
        if (node.left >= 0) {
            stack.push_back(node.left);
            stack.push_back(node.right);
            continue;
        }
        for (uint32_t i = node.first; i < node.first + node.count; ++i) {
            const uint32_t t = tree.order[i];
            const Vec3 a = Corner(data, data.indices[3 * t]);
            const Vec3 e1 = Corner(data, data.indices[3 * t + 1]) - a;
            const Vec3 e2 = Corner(data, data.indices[3 * t + 2]) - a;
            const Vec3 p = Cross(d, e2);
            const float det = Dot(e1, p);
            if (std::fabs(det) < 1e-14f) continue;
            const float invDet = 1.0f / det;
            const Vec3 s = o - a;
            const float u = Dot(s, p) * invDet;
            if (u < 0 || u > 1) continue;
            const Vec3 q = Cross(s, e1);
            const float v = Dot(d, q) * invDet;
            if (v < 0 || u + v > 1) continue;
            const float distance = Dot(e2, q) * invDet;
            if (distance > 0.000001f && distance < best) {
                best = distance;
                hit = true;
            }
        }
    }
    if (!hit) return std::nullopt;
    return o + d * best;
}

std::optional<Vec3> PickModelRay(ModelAsset& asset, Vec3 o, Vec3 d) {
    // The tree is not rebuilt when asset.data changes later; pick has to be cleared for that.
    if (!asset.pick) asset.pick = std::make_unique<PickTree>(BuildPickTree(asset.data));
    return PickRay(*asset.pick, asset.data, o, d);
}

}  // namespace pinwall
