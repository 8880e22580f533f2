// Groups, tables, arrange and normalize in the frame: the commands on the selection, flying to a
// group and renaming one on its title.
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <imgui.h>

#include "app/app.h"
#include "editing/arrange.h"
#include "editing/table_edits.h"
#include "ui/widgets.h"

namespace pinwall {

void App::GroupSelected(bool rename) {
    const uint64_t id = GroupSelection(Active().board, Active().history, Active().selection, groupColours);
    if (id == 0) return;
    MarkChanged();
    if (rename) StartGroupRename(id);
}

void App::UngroupSelected() {
    if (UngroupSelection(Active().board, Active().history, Active().selection)) MarkChanged();
}

void App::MoveSelectedToGroup(uint64_t groupId) {
    const EditResult r = MoveSelectionToGroup(Active().board, Active().history, Active().selection, groupId,
                                              Active().board.camera.zoom, Active().glides);
    if (r.changed) MarkChanged();
    if (!r.message.empty()) ShowStatus(r.message);
}

void App::FlyToGroup(uint64_t groupId) {
    const Item* group = Active().board.Find(groupId);
    if (!group) return;
    Active().ui.input.lastGroupId = group->id;
    const Camera target = FlyToItemTarget(Active().board.camera, *group, win.uiScale, ChromeInsets());
    StartFlight(Active().flight, Active().board.camera, target.x, target.y, target.zoom);
    Active().ui.input.itemLabel = ItemLabel(group->name);
    Active().ui.input.itemLabelTime = glfwGetTime();
}

void App::StartGroupRename(uint64_t groupId) {
    const Item* group = Active().board.Find(groupId);
    if (!group || group->kind != ItemKind::Group) return;
    Active().ui.rename.renaming = groupId;
    Active().ui.rename.renameBuffer = group->name;
    Active().ui.rename.renameFocus = true;
    RequestRedraw();
}

void App::DrawGroupRename(const UiContext& ui) {
    if (Active().ui.rename.renaming == 0) return;
    const Item* group = Active().board.Find(Active().ui.rename.renaming);
    if (!group) {
        Active().ui.rename.renaming = 0;
        return;
    }
    const Camera& cam = Active().board.camera;
    const Vec2 topLeft = CameraToWindow(cam, {group->x, group->y});
    const int answer = DrawGroupRenameField(ui, Active().ui.rename, topLeft, cam.zoom * group->fontSize,
                                            cam.zoom * group->w, settings.noteFont);
    if (answer != 0) EndGroupRename(answer > 0);
}

void App::EndGroupRename(bool commit) {
    if (Active().ui.rename.renaming == 0) return;
    if (commit &&
        RenameGroup(Active().board, Active().history, Active().ui.rename.renaming, Active().ui.rename.renameBuffer))
        MarkChanged();
    Active().ui.rename.renaming = 0;
    RequestRedraw();
}

const GroupDirectory& App::Groups() {
    RefreshGroupDirectory(groupUi.directory, Active().board,
                          {Active().id, Active().doc.editCounter, Active().board.items.size()});
    return groupUi.directory;
}

void App::DrawGroupNavigator(const UiContext& ui) {
    const float s = win.uiScale, W = static_cast<float>(win.width), H = static_cast<float>(win.height);
    const bool available = !chrome.pinned && !panels.helpOpen && Active().drag.kind == DragKind::None &&
                           tool == Tool::Select && dialogs.queue.empty() && !Active().ui.menu.open &&
                           !Groups().groups.empty();
    const ImVec2 m = ImGui::GetIO().MousePos;
    const Vec2 mouse{m.x, m.y};
    const bool wantOpen = available && NavigatorWantsOpen(mouse, W, H, s, groupUi.navigatorHovered);
    const float before = groupUi.navigatorFade;
    groupUi.navigatorFade = StepNavigatorFade(groupUi.navigatorFade, wantOpen ? 1.0f : 0.0f, ui.dt);
    if (groupUi.navigatorFade != before) RequestRedraw();
    if (!available) {
        groupUi.navigatorHovered = false;
        return;
    }
    // Rows only for a panel that shows; the closed navigator draws at most its hint strip.
    std::vector<NavigatorRow> rows;
    if (groupUi.navigatorFade > 0) {
        rows.reserve(groupUi.directory.groups.size());
        for (const GroupDirectoryEntry& g : groupUi.directory.groups)
            rows.push_back({g.id, ItemLabel(g.name), g.colour, g.members});
    }
    bool hovered = false;
    const uint64_t clicked = pinwall::DrawGroupNavigator(ui, rows, Active().ui.input.lastGroupId, groupUi.navigatorFade,
                                                         mouse, W, H, hovered);
    groupUi.navigatorHovered = hovered;
    if (clicked) FlyToGroup(clicked);
}

void App::ArrangeSelected() {
    const EditResult r = ArrangeSelection(Active().board, Active().history, Active().selection);
    if (r.changed) MarkChanged();
    if (!r.message.empty()) ShowStatus(r.message);
}

void App::ArrangeGroupContents(uint64_t groupId) {
    if (!Active().board.Find(groupId)) return;
    Active().selection = Active().board.MembersOf(groupId);
    ArrangeSelected();
    Active().selection = {groupId};
}

void App::NormalizeSelected(NormalizeMode mode) {
    const EditResult r = NormalizeSelection(Active().board, Active().history, Active().selection, mode);
    if (r.changed) MarkChanged();
    if (!r.message.empty()) ShowStatus(r.message);
}

void App::SplitTableAtMenuPoint(uint64_t tableId, TableAxis axis) {
    const Item* table = Active().board.Find(tableId);
    if (!table) return;
    const Vec2 uv = TableFractions(*table, CameraToBoard(Active().board.camera, Active().ui.menu.point));
    if (AddTableSplit(Active().board, Active().history, tableId, axis, axis == TableAxis::Columns ? uv.x : uv.y))
        MarkChanged();
}

void App::RemoveTableLineNearMenuPoint(uint64_t tableId, TableAxis axis) {
    const Item* table = Active().board.Find(tableId);
    if (!table) return;
    const Vec2 uv = TableFractions(*table, CameraToBoard(Active().board.camera, Active().ui.menu.point));
    if (RemoveNearestTableSplit(Active().board, Active().history, tableId, axis,
                                axis == TableAxis::Columns ? uv.x : uv.y))
        MarkChanged();
}

bool App::HandleTableToolPointer(Vec2 mouse, bool uiHasMouse) {
    if (tool != Tool::Table) return false;
    if (Active().ui.tablePress) {
        RequestRedraw();
        if (ImGui::IsMouseDown(ImGuiMouseButton_Left)) return true;
        NewTableLook look;
        look.rows = settings.tableRows;
        look.columns = settings.tableCols;
        look.colour = settings.tableColor;
        look.widthPixels = settings.tableWidth;
        look.zoom = Active().board.camera.zoom;
        look.uiScale = win.uiScale;
        const Camera& cam = Active().board.camera;
        if (CreateTable(Active().board, Active().history, Active().selection,
                        CameraToBoard(cam, *Active().ui.tablePress), CameraToBoard(cam, mouse), look))
            MarkChanged();
        Active().ui.tablePress.reset();
        SetTool(Tool::Select);
        return true;
    }
    if (uiHasMouse || Active().ui.input.spaceHeld || !ImGui::IsMouseClicked(ImGuiMouseButton_Left)) return false;
    Active().ui.tablePress = mouse;
    return true;
}

}  // namespace pinwall
