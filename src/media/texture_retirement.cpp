/*
 * Gathers GPU object names under one lock, whichever thread drops them, and hands them over as a
 * single batch.
 */
#include "media/texture_retirement.h"

#include <mutex>

namespace pinwall {
namespace {

std::mutex g_lock;
RetiredGpuObjects g_retired;

}  // namespace

void RetireTexture(unsigned name) {
    // Zero names no object, as when a texture was never uploaded.
    if (!name) return;
    std::lock_guard<std::mutex> g(g_lock);
    g_retired.textures.push_back(name);
}

void RetireBuffer(unsigned name) {
    if (!name) return;
    std::lock_guard<std::mutex> g(g_lock);
    g_retired.buffers.push_back(name);
}

void RetireVertexArray(unsigned name) {
    if (!name) return;
    std::lock_guard<std::mutex> g(g_lock);
    g_retired.vertexArrays.push_back(name);
}

RetiredGpuObjects TakeRetiredGpuObjects() {
    std::lock_guard<std::mutex> g(g_lock);
    RetiredGpuObjects out = std::move(g_retired);
    // Empties the lists so that no name is handed out twice.
    g_retired = {};
    return out;
}

}  // namespace pinwall
