#include "ui/widget_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace pinwall {
namespace {

TEST(EaseStep, MovesByTheTimeConstantOfItsDirection) {
    // After one time constant (T / 3) the value has covered 1 - 1/e of the way.
    const float k = 1.0f - std::exp(-1.0f);
    EXPECT_NEAR(EaseStep(0, true, 0.09f, 0.14f, 0.03f), k, 1e-5f);
    EXPECT_NEAR(EaseStep(1, false, 0.09f, 0.14f, 0.14f / 3), 1 - k, 1e-5f);
    // Rising uses the rise time, falling the fall time.
    EXPECT_GT(EaseStep(0.5f, true, 0.05f, 1.0f, 0.01f) - 0.5f, 0.5f - EaseStep(0.5f, false, 0.05f, 1.0f, 0.01f));
}

TEST(EaseStep, SnapsWithinTwoThousandthsAndHoldsWithoutTime) {
    EXPECT_EQ(EaseStep(0.9985f, true, 0.09f, 0.14f, 0), 1.0f);
    EXPECT_EQ(EaseStep(0.0019f, false, 0.09f, 0.14f, 0), 0.0f);
    EXPECT_EQ(EaseStep(0.5f, true, 0.09f, 0.14f, 0), 0.5f);
    EXPECT_EQ(EaseStep(0.5f, true, 0.09f, 0.14f, -1), 0.5f);
    // A long frame lands exactly on the target.
    EXPECT_EQ(EaseStep(0, true, 0.09f, 0.14f, 2.0f), 1.0f);
    // A zero time constant is bounded, not a division by zero.
    EXPECT_EQ(EaseStep(0, true, 0, 0, 0.016f), 1.0f);
}

TEST(Slider, LogarithmicSixteenTo256PutsSixtyFourInTheMiddle) {
    EXPECT_NEAR(SliderPosition(64, 16, 256, true), 0.5f, 1e-6f);
    EXPECT_NEAR(SliderValueAt(0.5f, 16, 256, true), 64.0f, 1e-4f);
    EXPECT_NEAR(SliderPosition(64, 16, 256, false), 48.0f / 240.0f, 1e-6f);
    for (float t : {0.0f, 0.25f, 0.75f, 1.0f})
        EXPECT_NEAR(SliderPosition(SliderValueAt(t, 16, 256, true), 16, 256, true), t, 1e-5f) << t;
}

TEST(Slider, PositionsAreClampedAndDegenerateRangesAreSafe) {
    EXPECT_EQ(SliderPosition(-5, 0, 100, false), 0.0f);
    EXPECT_EQ(SliderPosition(500, 0, 100, false), 1.0f);
    EXPECT_EQ(SliderPosition(0, 16, 256, true), 0.0f);  // below the range, even at zero
    EXPECT_EQ(SliderValueAt(2, 0, 60, false), 60.0f);
    EXPECT_EQ(SliderValueAt(-1, 0, 60, false), 0.0f);
    // An empty range would divide by zero.
    EXPECT_EQ(SliderPosition(5, 5, 5, false), 0.0f);
    EXPECT_EQ(SliderPosition(5, 5, 5, true), 0.0f);
    EXPECT_EQ(SliderValueAt(0.7f, 5, 5, true), 5.0f);
    // A logarithmic range that reaches zero cannot be logarithmic; it stays linear and finite.
    EXPECT_NEAR(SliderPosition(50, 0, 100, true), 0.5f, 1e-6f);
    EXPECT_NEAR(SliderValueAt(0.5f, 0, 100, true), 50.0f, 1e-4f);
}

TEST(Slider, TrackPositionUnderThePointer) {
    EXPECT_NEAR(TrackPositionAt(150, 100, 300), 0.25f, 1e-6f);
    EXPECT_EQ(TrackPositionAt(50, 100, 300), 0.0f);
    EXPECT_EQ(TrackPositionAt(400, 100, 300), 1.0f);
    // A track shorter than one unit is measured as one unit long.
    EXPECT_NEAR(TrackPositionAt(100.5f, 100, 100), 0.5f, 1e-6f);
}

std::vector<std::string> Caps(const TooltipSplit& t) {
    return std::vector<std::string>(t.caps.begin(), t.caps.begin() + t.capCount);
}

TEST(SplitTooltip, ShortcutsBecomeKeyCaps) {
    struct Case {
        const char* text;
        const char* description;
        std::vector<std::string> caps;
    };
    const Case cases[] = {
        {"Undo  (Ctrl+Z)", "Undo", {"Ctrl", "Z"}},
        {"Zoom  (Ctrl++)", "Zoom", {"Ctrl", "+"}},
        {"Redo  (Ctrl+Shift+Z)", "Redo", {"Ctrl", "Shift", "Z"}},
        {"Rotate  (Shift+])", "Rotate", {"Shift", "]"}},
        {"Bigger  (+)", "Bigger", {"+"}},
        {"Play / pause the GIF  (K or double-click)", "Play / pause the GIF", {"K or double-click"}},
        {"Previous frame  ( , )", "Previous frame", {" , "}},
        {"Close  (Esc)", "Close", {"Esc"}},
    };
    for (const Case& c : cases) {
        const TooltipSplit t = SplitTooltip(c.text);
        EXPECT_TRUE(t.split) << c.text;
        EXPECT_EQ(t.description, c.description) << c.text;
        EXPECT_EQ(Caps(t), c.caps) << c.text;
    }
}

TEST(SplitTooltip, TextsWithoutAShortcutPartStayWhole) {
    const char* texts[] = {
        "About Pinwall",
        "Crop the picture  (C).  The cut part is kept: crop again to bring it back",  // does not end with ")"
        "Find similar (visually)",                                                    // one space only
        "3D navigation (any model, any tool)\n\nAlt + left drag  (orbit)",            // two lines
        "",
    };
    for (const char* text : texts) {
        const TooltipSplit t = SplitTooltip(text);
        EXPECT_FALSE(t.split) << text;
        EXPECT_EQ(t.description, text);
        EXPECT_EQ(t.capCount, 0) << text;
    }
}

TEST(Dial, DragWheelAndDoubleClick) {
    // Right or up raises it; 160 s units of movement cover the whole range.
    EXPECT_NEAR(DialValueAfter(0.5f, 0, 1, {16, 0, 0, false}, 1), 0.6f, 1e-6f);
    EXPECT_NEAR(DialValueAfter(0.5f, 0, 1, {0, 32, 0, false}, 2), 0.4f, 1e-6f);  // down, at scale 2
    EXPECT_NEAR(DialValueAfter(0.5f, 0, 2, {0, 0, 1, false}, 1), 0.6f, 1e-6f);   // 5 % of the range
    EXPECT_NEAR(DialValueAfter(0.5f, 0, 2, {0, 0, -2, false}, 1), 0.3f, 1e-6f);
    EXPECT_EQ(DialValueAfter(0.98f, 0, 1, {0, 0, 3, false}, 1), 1.0f);  // clamped
    EXPECT_EQ(DialValueAfter(0.1f, 0, 1, {-500, 0, 0, false}, 1), 0.0f);
    EXPECT_EQ(DialValueAfter(0.2f, 0.1f, 0.9f, {0, 0, 0, true}, 1), 0.9f);
}

TEST(NaturalSizes, BigButtonsTextButtonsMenuRowsAndCaps) {
    EXPECT_FLOAT_EQ(BigButtonNaturalWidth(20, false, false, 1), 112);   // minimum
    EXPECT_FLOAT_EQ(BigButtonNaturalWidth(100, true, false, 1), 174);   // 48 + 100 + 26
    EXPECT_FLOAT_EQ(BigButtonNaturalWidth(100, false, false, 2), 224);  // the minimum scales too
    EXPECT_FLOAT_EQ(BigButtonNaturalWidth(200, false, false, 2), 296);
    EXPECT_FLOAT_EQ(BigButtonNaturalWidth(10, false, true, 1), 64);
    EXPECT_FLOAT_EQ(BigButtonNaturalWidth(50, true, true, 1), 98);  // 26 + 50 + 22
    EXPECT_FLOAT_EQ(BigButtonNaturalHeight(false, 1.5f), 63);
    EXPECT_FLOAT_EQ(BigButtonNaturalHeight(true, 1), 30);
    EXPECT_FLOAT_EQ(TextButtonWidth(40, 2), 134);
    EXPECT_FLOAT_EQ(MenuRowWidth(60, 30, true, 1), 160);  // a shortcut wins over a check
    EXPECT_FLOAT_EQ(MenuRowWidth(60, 0, true, 1), 134);
    EXPECT_FLOAT_EQ(MenuRowWidth(60, 0, false, 1), 110);
    EXPECT_FLOAT_EQ(KeyCapWidth(5, 1), 18);
    EXPECT_FLOAT_EQ(KeyCapWidth(20, 1), 30);
}

TEST(NaturalSizes, DialogButtonsShareAWidthThatFits) {
    EXPECT_FLOAT_EQ(FittedDialogButtonWidth(130, 2, 1), 130);  // fits: natural width
    EXPECT_FLOAT_EQ(FittedDialogButtonWidth(600, 1, 1), 422);  // 470 - 48
    EXPECT_FLOAT_EQ(FittedDialogButtonWidth(600, 3, 1), 134);  // (422 - 20) / 3
    EXPECT_FLOAT_EQ(FittedDialogButtonWidth(600, 3, 2), 268);
    EXPECT_FLOAT_EQ(FittedDialogButtonWidth(120, 0, 1), 120);  // no buttons: no division by zero
}

TEST(Colours, SwatchMatchAndDarkness) {
    const Rgba red{1, 0, 0, 1};
    EXPECT_TRUE(SameSwatchColour(red, {0.996f, 0.003f, 0, 1}));        // 0.007 apart
    EXPECT_FALSE(SameSwatchColour(red, {0.995f, 0.004f, 0.002f, 1}));  // 0.011 apart
    EXPECT_FALSE(SameSwatchColour(red, {1, 0, 0, 0.98f}));             // alpha counts
    EXPECT_TRUE(IsVeryDark({0.05f, 0.05f, 0.05f, 1}));
    EXPECT_FALSE(IsVeryDark({0.0f, 0.15f, 0.0f, 1}));  // green weighs most: luma 0.0885
    EXPECT_TRUE(IsVeryDark({0.25f, 0, 0, 1}));         // luma 0.075
}

}  // namespace
}  // namespace pinwall
