#pragma once

#include <string>
#include <vector>

#include "ui/widgets.h"

namespace pinwall {

struct HelpRow {
    std::string keys;
    std::string meaning;
};

struct HelpSection {
    std::string title;
    std::vector<HelpRow> rows;
    bool newColumn = false;  // starts the second column
};

// The shortcut overlay (F1) with the given sections. Returns false when it asks to close.
bool DrawHelpOverlay(const UiContext& ui, const std::vector<HelpSection>& sections, float windowW, float windowH);

struct AboutInputs {
    std::string authorName;  // the name new boards are saved with
    double now = 0;          // seconds; the entry animation runs from openTime
    double openTime = 0;
    bool screenshot = false;  // the animation is complete at once
};

struct AboutAction {
    bool close = false;
    bool changeAuthor = false;  // "Change": open the settings window
};

AboutAction DrawAboutWindow(const UiContext& ui, const AboutInputs& in, float windowW, float windowH);

// The application logo: a rounded square with the pin, drawn at any size.
void DrawLogo(ImDrawList* dl, ImVec2 min, float size, float alpha);

}  // namespace pinwall
