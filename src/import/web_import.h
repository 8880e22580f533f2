// Loads whose path is a web address: the bytes are downloaded on the loader thread and then
// imported like a file holding them. What they are comes from the bytes (and the server's media
// type), never from the address; a web page brings its main picture, or all of its pictures.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "import/loader.h"
#include "platform/web_download.h"

namespace pinwall {

// The most pictures "all pictures of the page" brings.
inline constexpr size_t kMaxPagePicturesTaken = 50;

// What downloaded bytes are, as the extension of a file of that kind would be (".png", ".mp4",
// ".glb", ".wall", ...), from their first bytes and then the media type; "" when neither tells.
std::string WebContentExtension(const std::vector<uint8_t>& bytes, const std::string& contentType);

// The loader's work for a job whose path is a web address. Failures read
// "Could not download <address>: <reason>", or "<address>: not a picture" when the bytes are none
// of the kinds a board takes.
LoadResult ProcessWebJob(const LoadJob& job, int optimiseSide, const std::function<void(float)>& progress,
                         const DownloadLimits& limits = {});

}  // namespace pinwall
