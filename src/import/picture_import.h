#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "board/item.h"

namespace pinwall {

// Turns a picture file's bytes into a Picture item on the loader thread: decodes them into a new
// asset that remembers where it came from. False with the decoder's message on failure; on
// success message is empty or a notice for the user (an animation shown as a still picture).
bool ImportPicture(std::vector<uint8_t> bytes, const std::string& path, int optimiseSide, Item& item,
                   uint64_t& bytesSaved, std::string& message);

}  // namespace pinwall
