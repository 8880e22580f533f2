// Code points of the icons the interface draws (the embedded icon font).
#pragma once

#include <imgui.h>

namespace vela::icon {
inline constexpr ImWchar kBookmark = 0xE064;
inline constexpr ImWchar kBox = 0xE065;
inline constexpr ImWchar kCheck = 0xE070;
inline constexpr ImWchar kChevronRight = 0xE073;
inline constexpr ImWchar kCircle = 0xE07A;
inline constexpr ImWchar kCrop = 0xE0AF;
inline constexpr ImWchar kDownload = 0xE0B6;
inline constexpr ImWchar kEye = 0xE0BE;
inline constexpr ImWchar kFilePlus = 0xE0CD;
inline constexpr ImWchar kFilm = 0xE0D4;
inline constexpr ImWchar kFolder = 0xE0DC;
inline constexpr ImWchar kGrid = 0xE0EC;
inline constexpr ImWchar kImage = 0xE0F9;
inline constexpr ImWchar kInfo = 0xE0FE;
inline constexpr ImWchar kLayoutGrid = 0xE104;
inline constexpr ImWchar kLibrary = 0xE105;
inline constexpr ImWchar kLock = 0xE10E;
inline constexpr ImWchar kLockOpen = 0xE10F;
inline constexpr ImWchar kWindow = 0xE116;
inline constexpr ImWchar kPause = 0xE131;
inline constexpr ImWchar kPen = 0xE133;
inline constexpr ImWchar kPipette = 0xE13E;
inline constexpr ImWchar kPlay = 0xE13F;
inline constexpr ImWchar kPlus = 0xE140;
inline constexpr ImWchar kRefresh = 0xE147;
inline constexpr ImWchar kRotateCcw = 0xE14B;
inline constexpr ImWchar kSave = 0xE150;
inline constexpr ImWchar kSearch = 0xE154;
inline constexpr ImWchar kStar = 0xE179;
inline constexpr ImWchar kSun = 0xE17B;
inline constexpr ImWchar kTag = 0xE182;
inline constexpr ImWchar kTrash = 0xE18D;
inline constexpr ImWchar kClose = 0xE1B1;
inline constexpr ImWchar kPointer = 0xE1C2;
inline constexpr ImWchar kImagePlus = 0xE1F6;
inline constexpr ImWchar kSettings = 0xE244;
inline constexpr ImWchar kFolderOpen = 0xE246;
inline constexpr ImWchar kScan = 0xE256;
inline constexpr ImWchar kPin = 0xE258;
inline constexpr ImWchar kKeyboard = 0xE283;
inline constexpr ImWchar kSliders = 0xE299;
inline constexpr ImWchar kRedo = 0xE29F;
inline constexpr ImWchar kUndo = 0xE2A0;
inline constexpr ImWchar kPinOff = 0xE2B5;
inline constexpr ImWchar kPaintBucket = 0xE2E5;
inline constexpr ImWchar kRotate3d = 0xE2E9;
inline constexpr ImWchar kTable = 0xE2F8;
inline constexpr ImWchar kAxis3d = 0xE2FD;
inline constexpr ImWchar kStickyNote = 0xE302;
inline constexpr ImWchar kFolderSearch = 0xE33C;
inline constexpr ImWchar kWand = 0xE35A;
inline constexpr ImWchar kStepBack = 0xE3EC;
inline constexpr ImWchar kStepForward = 0xE3ED;
inline constexpr ImWchar kGroup = 0xE468;
inline constexpr ImWchar kUser = 0xE46C;
inline constexpr ImWchar kLayers = 0xE52D;
inline constexpr ImWchar kScanSearch = 0xE53B;
inline constexpr ImWchar kImageDown = 0xE540;
inline constexpr ImWchar kRows = 0xE58E;
inline constexpr ImWchar kSwatchBook = 0xE5A3;
}  // namespace vela::icon
