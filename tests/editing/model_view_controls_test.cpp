/*
 * Checks orbit, zoom, pan and reset on bare model items, without a board or history. Each call
 * changes the item it is given, so later expectations build on earlier calls. Large inputs are
 * used to reach the limits.
 */
#include "editing/model_view_controls.h"

#include <gtest/gtest.h>

#include <cmath>

namespace pinwall {
namespace {

Item Model() {
    Item m;
    m.kind = ItemKind::Model;
    return m;
}

TEST(ModelViewControls, OrbitClampsPitchAndStopsTheTurntable) {
    Item m = Model();
    m.turntable = true;
    OrbitModel(m, 10, 1000);
    EXPECT_FLOAT_EQ(m.pitch, 1.55f);
    // A sideways drag of 10 takes 0.08 off the starting yaw of 0.6, or 0.008 per unit.
    EXPECT_FLOAT_EQ(m.yaw, 0.6f - 0.08f);
    EXPECT_FALSE(m.turntable);
    OrbitModel(m, 0, 50);
    EXPECT_FLOAT_EQ(m.pitch, 1.55f);
}

TEST(ModelViewControls, ZoomLimitsAndReset) {
    Item m = Model();
    ZoomModelByWheel(m, 100);
    EXPECT_FLOAT_EQ(m.viewZoom, 40);
    ZoomModelByDrag(m, -5000, 0);
    EXPECT_FLOAT_EQ(m.viewZoom, 0.1f);
    m.shading = 2;
    m.wireframe = true;
    m.panX = 3;
    ResetModelView(m);
    EXPECT_FLOAT_EQ(m.viewZoom, 1);
    EXPECT_FLOAT_EQ(m.panX, 0);
    // Reset restores the camera but keeps how the model is drawn, so shading and wireframe
    // survive.
    EXPECT_EQ(m.shading, 2);
    EXPECT_TRUE(m.wireframe);
}

TEST(ModelViewControls, ARotatedCardPansInItsOwnDirections) {
    Item a = Model(), b = Model();
    PanModel(a, 10, 0, 0, 200);
    EXPECT_LT(a.panX, 0);
    EXPECT_FLOAT_EQ(a.panY, 0);
    // A card turned by 90 degrees: dragging down the screen runs along the card's top edge.
    PanModel(b, 0, 10, 1.5707963f, 200);
    EXPECT_NEAR(b.panX, a.panX, 1e-6);
    EXPECT_NEAR(b.panY, 0, 1e-6);
}

}  // namespace
}  // namespace pinwall
