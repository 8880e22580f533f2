#pragma once

#include "import/batch_placement.h"
#include "import/loader.h"

namespace pinwall {

// The App's side of loading: the loader itself and where each batch lands.
struct LoadState {
    Loader loader;
    BatchStates batches;
    float loadingTime = 0;  // seconds the loader has been busy without a pause
};

}  // namespace pinwall
