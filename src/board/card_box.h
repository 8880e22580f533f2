#pragma once

namespace pinwall {

// The on-screen rectangle of an item: centre, size (window units) and angle (radians).
struct CardBox {
    float cx = 0, cy = 0, w = 0, h = 0, angle = 0;
};

}  // namespace pinwall
