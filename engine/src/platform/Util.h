// Engine-private helpers shared by the desktop services.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace Engine::Platform::detail {

std::string UtcTimestamp();   // "2024-05-01T12:34:56.789Z"
std::string FileTimestamp();  // "20240501-123456-789", local time, sortable, safe in file names

// Writes a whole file through a temporary in the same folder, synced, then renamed over
// the target, so a crash leaves either the old or the new contents. Empty on success, else
// the reason.
std::string WriteFileAtomically(const std::filesystem::path& file, std::string_view contents);

}  // namespace Engine::Platform::detail
