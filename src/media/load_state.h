#pragma once

#include "media/batch_placement.h"
#include "media/loader.h"

namespace vela {

// The App's side of loading: the loader itself and where each batch lands.
struct LoadState {
    Loader loader;
    BatchStates batches;
    float loadingTime = 0;  // seconds the loader has been busy without a pause
};

}  // namespace vela
