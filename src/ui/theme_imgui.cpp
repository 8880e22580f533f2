/*
 * Rebuilds the library's global style from its defaults, then sets sizes in unscaled units, then
 * colours from the shared palette, and scales the sizes last.
 */
#include <imgui.h>

#include "ui/theme.h"

namespace pinwall {
namespace {

ImVec4 V(Rgba c) { return {c.r, c.g, c.b, c.a}; }
ImVec4 White(float a) { return {1, 1, 1, a}; }

}  // namespace

void ApplyTheme(float uiScale) {
    ImGuiStyle& st = ImGui::GetStyle();
    // Starting from defaults makes repeated calls give the same result; otherwise each call would
    // scale sizes already scaled.
    st = ImGuiStyle();
    st.WindowPadding = {6, 6};
    st.WindowRounding = 12;
    st.WindowBorderSize = 0;
    st.ChildRounding = 8;
    st.PopupRounding = 10;
    st.PopupBorderSize = 0;
    st.FramePadding = {10, 9.25f};
    st.FrameRounding = 7;
    st.FrameBorderSize = 1;
    st.ItemSpacing = {4, 4};
    st.ItemInnerSpacing = {6, 4};
    st.ScrollbarSize = 8;
    st.ScrollbarRounding = 8;
    st.GrabMinSize = 12;
    st.GrabRounding = 7;
    st.SelectableTextAlign = {0, 0.5f};

    ImVec4* c = st.Colors;
    c[ImGuiCol_Text] = V(colours::kBrightText);
    c[ImGuiCol_TextDisabled] = V(colours::kDimText);
    c[ImGuiCol_WindowBg] = V(colours::kPanel);
    // Child windows are transparent, so the panel behind them shows through.
    c[ImGuiCol_ChildBg] = {0, 0, 0, 0};
    c[ImGuiCol_PopupBg] = V(colours::kPopup);
    c[ImGuiCol_Border] = V(colours::kHairline);
    // One colour for all three states, so fields do not change when hovered or pressed.
    c[ImGuiCol_FrameBg] = c[ImGuiCol_FrameBgHovered] = c[ImGuiCol_FrameBgActive] = V(colours::kField);
    c[ImGuiCol_ScrollbarBg] = {0, 0, 0, 0};
    c[ImGuiCol_ScrollbarGrab] = White(0.10f);
    c[ImGuiCol_ScrollbarGrabHovered] = White(0.16f);
    c[ImGuiCol_ScrollbarGrabActive] = White(0.22f);
    c[ImGuiCol_CheckMark] = V(colours::kLightAccent);
    c[ImGuiCol_SliderGrab] = V(colours::kAccent);
    c[ImGuiCol_SliderGrabActive] = {0.49f, 0.667f, 1.0f, 1};
    c[ImGuiCol_Button] = {0.204f, 0.208f, 0.231f, 1};
    c[ImGuiCol_ButtonHovered] = {0.235f, 0.239f, 0.267f, 1};
    c[ImGuiCol_ButtonActive] = {0.18f, 0.184f, 0.204f, 1};
    c[ImGuiCol_Header] = c[ImGuiCol_HeaderHovered] = White(0.07f);
    c[ImGuiCol_HeaderActive] = White(0.10f);
    c[ImGuiCol_Separator] = White(0.06f);
    c[ImGuiCol_NavHighlight] = V(colours::kLightAccent);
    c[ImGuiCol_TextSelectedBg] = {colours::kAccent.r, colours::kAccent.g, colours::kAccent.b, 0.35f};
    c[ImGuiCol_ModalWindowDimBg] = {0.031f, 0.035f, 0.043f, 0.62f};
    // Must follow the size settings, since it multiplies what is stored at that moment: a rounding
    // of 12 becomes 18 at scale 1.5. Colours are unaffected.
    st.ScaleAllSizes(uiScale);
}

}  // namespace pinwall
