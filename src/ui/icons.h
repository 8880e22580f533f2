// Code points of the icons the interface draws (the embedded icon font). Plain numbers, so that
// code without the interface library can name icons too.
#pragma once

#include <cstdint>

namespace pinwall::icon {
inline constexpr uint16_t kBookmark = 0xE064;
inline constexpr uint16_t kBox = 0xE065;
inline constexpr uint16_t kCheck = 0xE070;
inline constexpr uint16_t kMinus = 0xE11F;
inline constexpr uint16_t kChevronRight = 0xE073;
inline constexpr uint16_t kCircle = 0xE07A;
inline constexpr uint16_t kCopy = 0xE0A2;
inline constexpr uint16_t kCrop = 0xE0AF;
inline constexpr uint16_t kDownload = 0xE0B6;
inline constexpr uint16_t kEye = 0xE0BE;
inline constexpr uint16_t kFilePlus = 0xE0CD;
inline constexpr uint16_t kFilm = 0xE0D4;
inline constexpr uint16_t kFolder = 0xE0DC;
inline constexpr uint16_t kGrid = 0xE0EC;
inline constexpr uint16_t kImage = 0xE0F9;
inline constexpr uint16_t kInfo = 0xE0FE;
inline constexpr uint16_t kLayoutGrid = 0xE104;
inline constexpr uint16_t kLibrary = 0xE105;
inline constexpr uint16_t kLock = 0xE10E;
inline constexpr uint16_t kLockOpen = 0xE10F;
inline constexpr uint16_t kWindow = 0xE116;
inline constexpr uint16_t kPause = 0xE131;
inline constexpr uint16_t kPen = 0xE133;
inline constexpr uint16_t kPipette = 0xE13E;
inline constexpr uint16_t kPlay = 0xE13F;
inline constexpr uint16_t kPlus = 0xE140;
inline constexpr uint16_t kRadio = 0xE145;
inline constexpr uint16_t kRefresh = 0xE147;
inline constexpr uint16_t kRotateCcw = 0xE14B;
inline constexpr uint16_t kRotateCw = 0xE14C;
inline constexpr uint16_t kSave = 0xE150;
inline constexpr uint16_t kScissors = 0xE151;
inline constexpr uint16_t kSearch = 0xE154;
inline constexpr uint16_t kStar = 0xE179;
inline constexpr uint16_t kSun = 0xE17B;
inline constexpr uint16_t kTag = 0xE182;
inline constexpr uint16_t kTrash = 0xE18D;
inline constexpr uint16_t kClose = 0xE1B1;
inline constexpr uint16_t kZoomIn = 0xE1B5;
inline constexpr uint16_t kPointer = 0xE1C2;
inline constexpr uint16_t kImagePlus = 0xE1F6;
inline constexpr uint16_t kSettings = 0xE244;
inline constexpr uint16_t kFolderOpen = 0xE246;
inline constexpr uint16_t kScan = 0xE256;
inline constexpr uint16_t kPin = 0xE258;
inline constexpr uint16_t kEraser = 0xE28E;
inline constexpr uint16_t kKeyboard = 0xE283;
inline constexpr uint16_t kSliders = 0xE299;
inline constexpr uint16_t kRedo = 0xE29F;
inline constexpr uint16_t kUndo = 0xE2A0;
inline constexpr uint16_t kPinOff = 0xE2B5;
inline constexpr uint16_t kPaintBucket = 0xE2E5;
inline constexpr uint16_t kRotate3d = 0xE2E9;
inline constexpr uint16_t kTable = 0xE2F8;
inline constexpr uint16_t kAxis3d = 0xE2FD;
inline constexpr uint16_t kStickyNote = 0xE302;
inline constexpr uint16_t kFolderSearch = 0xE33C;
inline constexpr uint16_t kWand = 0xE35A;
inline constexpr uint16_t kFlipHorizontal = 0xE361;
inline constexpr uint16_t kFlipVertical = 0xE363;
inline constexpr uint16_t kStepBack = 0xE3EC;
inline constexpr uint16_t kStepForward = 0xE3ED;
inline constexpr uint16_t kClipboardPaste = 0xE3EB;
inline constexpr uint16_t kCopyPlus = 0xE401;
// Out of order as well, above the two values that follow.
inline constexpr uint16_t kMoveUpRight = 0xE497;
// Drawn in front of the text in the banner after a flight to a group.
inline constexpr uint16_t kGroup = 0xE468;
inline constexpr uint16_t kUser = 0xE46C;
inline constexpr uint16_t kBringToFront = 0xE4F3;
inline constexpr uint16_t kSendToBack = 0xE4F7;
inline constexpr uint16_t kLayers = 0xE52D;
inline constexpr uint16_t kScanSearch = 0xE53B;
// Marks the "Frame" button that grabs a still from a video.
inline constexpr uint16_t kImageDown = 0xE540;
inline constexpr uint16_t kRows = 0xE58E;
inline constexpr uint16_t kSwatchBook = 0xE5A3;
// Notes.
inline constexpr uint16_t kPencil = 0xE1F8;
inline constexpr uint16_t kType = 0xE197;
inline constexpr uint16_t kTextSmaller = 0xE589;
inline constexpr uint16_t kTextBigger = 0xE58A;
// The three alignments are not consecutive, and centre has the lowest value, so an icon cannot be
// found by adding an alignment number to a first one.
inline constexpr uint16_t kAlignLeft = 0xE041;
inline constexpr uint16_t kAlignCentre = 0xE03C;
inline constexpr uint16_t kAlignRight = 0xE042;
inline constexpr uint16_t kBaseline = 0xE284;
}  // namespace pinwall::icon
