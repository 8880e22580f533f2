// The sphere a model's card frames: the centre of the model's bounds and half their diagonal.
#pragma once

#include "board/mat4.h"
#include "media/model/model_data.h"

namespace pinwall {

struct ModelSphere {
    Vec3 centre;
    float radius = 1e-6f;  // never below 1e-6, so a flat or empty model still frames
};
ModelSphere ModelBoundingSphere(const ModelData& data);

}  // namespace pinwall
