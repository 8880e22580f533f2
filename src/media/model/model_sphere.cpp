/*
 * Derives a sphere from bounds that ComputeModelBounds must have filled beforehand; a box of 2 by
 * 4 by 4 gives radius 3.
 */
#include "media/model/model_sphere.h"

#include <algorithm>

namespace pinwall {

ModelSphere ModelBoundingSphere(const ModelData& data) {
    ModelSphere s;
    const Vec3 lo{data.boundsMin[0], data.boundsMin[1], data.boundsMin[2]};
    const Vec3 hi{data.boundsMax[0], data.boundsMax[1], data.boundsMax[2]};
    s.centre = (lo + hi) * 0.5f;
    s.radius = std::max(1e-6f, Length(hi - lo) * 0.5f);
    return s;
}

}  // namespace pinwall
