// The drawing tools in the frame: pointer capture on the board, the toolbar and the tool keys.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <imgui.h>

#include "app/app.h"
#include "app/command_table.h"
#include "media/model/model_asset.h"
#include "ui/draw_toolbar.h"

namespace pinwall {

PenSettings App::Pen() const {
    PenSettings pen;
    pen.colour = settings.penColor;
    pen.size = settings.penSize;
    pen.style = static_cast<uint8_t>(std::clamp(settings.penStyle, 0, 2));
    pen.penArrow = settings.penArrow;
    pen.arrowBoth = settings.arrowBoth;
    pen.smartShapes = settings.smartShapes;
    return pen;
}

void App::SetTool(Tool next) {
    if (next == tool) return;
    CancelStroke(Active().ui.drawing);
    tool = next;
    RequestRedraw();
}

void App::ToggleTool(Tool t) { SetTool(tool == t ? Tool::Select : t); }

bool App::HandleDrawingPointer(Vec2 mouse, bool uiHasMouse) {
    const Camera& cam = Active().board.camera;
    const Vec2 p = CameraToBoard(cam, mouse);
    // Over the board the overlay draws the pen's tip or the eraser's reach in place of the arrow.
    if (IsDrawingTool(tool) && (!uiHasMouse || Active().ui.drawing.drag != StrokeDrag::None))
        ImGui::SetMouseCursor(ImGuiMouseCursor_None);
    if (Active().ui.drawing.drag != StrokeDrag::None) {
        const float tolerance = 8 * win.uiScale / cam.zoom;
        // Every position the pointer passed with the button down since the last frame, then
        // where it stands now when the events told nothing newer.
        std::vector<Vec2> path;
        for (Vec2 m : leftDragMotion) path.push_back(CameraToBoard(cam, m));
        if (path.empty()) path.push_back(p);
        for (Vec2 q : path) {
            if (Active().ui.drawing.drag == StrokeDrag::Erasing) {
                if (EraseDrawingsAt(Active().board, Active().history, Active().ui.drawing, q, tolerance) > 0)
                    MarkChanged();
                EraseCommentsAt(CameraToWindow(cam, q));
            } else {
                ContinueStroke(Active().ui.drawing, q, cam.zoom, ImGui::GetIO().KeyShift);
            }
        }
        RequestRedraw();
        if (!ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
            if (Active().ui.drawing.drag == StrokeDrag::Erasing) {
                CancelStroke(Active().ui.drawing);
            } else if (Active().ui.drawing.modelId != 0) {
                FinishCommentStroke(ImGui::GetIO().KeyAlt);
            } else {
                const StrokeOutcome made = FinishStroke(Active().board, Active().history, Active().ui.drawing, tool,
                                                        Pen(), cam.zoom, ImGui::GetIO().KeyAlt, glfwGetTime());
                if (made.itemId != 0 || made.cross) MarkChanged();
            }
        }
        return true;
    }
    if (!IsDrawingTool(tool) || uiHasMouse || Active().ui.input.spaceHeld ||
        !ImGui::IsMouseClicked(ImGuiMouseButton_Left))
        return false;
    if (ImGui::GetIO().KeyAlt) {
        // Alt with a press on a model works its view, whatever the tool.
        const Item* hit = Active().board.Pick(p, 6 * win.uiScale / cam.zoom);
        if (hit && hit->kind == ItemKind::Model) return false;
    }
    BeginStroke(Active().ui.drawing, tool, p);
    if (Active().ui.drawing.drag == StrokeDrag::Pen || Active().ui.drawing.drag == StrokeDrag::Straight) {
        // A stroke that starts on a model whose mesh is drawn becomes a comment on it; an empty
        // comment of that model being written stays for the strokes that join it.
        Item* hit = Active().board.Pick(p, 0);
        if (hit && hit->kind == ItemKind::Model && hit->model && hit->model->gpu.vertexArray != 0) {
            Active().ui.drawing.modelId = hit->id;
            const Item* edited = Active().board.Find(Active().ui.notes.noteId);
            if (edited && IsCommentNote(*edited) && edited->attachedTo == hit->id) EndNoteEditing(true);
        }
    }
    if (Active().ui.drawing.drag == StrokeDrag::Erasing) {
        if (EraseDrawingsAt(Active().board, Active().history, Active().ui.drawing, p, 8 * win.uiScale / cam.zoom) > 0)
            MarkChanged();
        EraseCommentsAt(mouse);
    }
    // The pointer may have travelled on since the press within this frame.
    for (Vec2 m : leftDragMotion) {
        if (Active().ui.drawing.drag == StrokeDrag::Erasing) {
            if (EraseDrawingsAt(Active().board, Active().history, Active().ui.drawing, CameraToBoard(cam, m),
                                8 * win.uiScale / cam.zoom) > 0)
                MarkChanged();
            EraseCommentsAt(m);
        } else {
            ContinueStroke(Active().ui.drawing, CameraToBoard(cam, m), cam.zoom, ImGui::GetIO().KeyShift);
        }
    }
    RequestRedraw();
    return true;
}

namespace {

// The command that takes the tool up (or, with it in hand, puts it down).
CommandId ToolCommand(Tool t) {
    switch (t) {
        case Tool::Pen:
            return CommandId::PenTool;
        case Tool::Line:
            return CommandId::LineTool;
        case Tool::Arrow:
            return CommandId::ArrowTool;
        case Tool::Eraser:
            return CommandId::EraserTool;
        case Tool::Table:
            return CommandId::TableTool;
        case Tool::ColourPicker:
        case Tool::Select:
            break;
    }
    return CommandId::PickColour;
}

}  // namespace

void App::DrawDrawingToolbar(const UiContext& ui) {
    if (tool == Tool::Select) return;
    // A flyout named on the command line stays open for the first 100 seconds.
    const std::string forced = ui.now < 100 ? options.flyout : std::string();
    const DrawToolbarResult r =
        DrawDrawToolbar(ui, tool, settings, static_cast<float>(win.width), static_cast<float>(win.height), forced);
    // A tool's button runs its command, which takes that tool up or, pressed again, puts it down.
    if (r.tool != tool) RunCommand(*this, ToolCommand(r.tool == Tool::Select ? tool : r.tool));
}

}  // namespace pinwall
