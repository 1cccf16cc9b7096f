// FileUtils: whole-file reads and writes for the game's own files ("AppConfig.data").
// Reads give the bytes or none; writes replace the file atomically: the new contents go to a
// temporary file in the same directory, are flushed to the disk and renamed over the old file,
// so a crash at any moment leaves either the old or the new file, never a torn one.
// Failures are a log line (tag "FileUtils") and a neutral result. Main thread use.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Vermio {

class FileUtils {
public:
    static constexpr const char* LOG_TAG = "FileUtils";
    using Bytes = std::vector<std::uint8_t>;

    // --- reading
    static std::optional<Bytes> ReadFile(const std::string& fullpath);  // none when missing
    static std::string ReadString(const std::string& fullpath);         // UTF-8; "" when nothing was read
    static std::string ReadStringASCII(const std::string& fullpath);    // bytes above 127 become '?'

    // --- writing: the byte count, or -1
    static int SaveFile(const std::string& fullpath, const Bytes* bytes);  // null counts as empty
    static int SaveFile(const std::string& fullpath, std::span<const std::uint8_t> bytes);
    static int SaveFile(const std::string& fullpath, std::string_view text);

    // Every sync of a save goes through here: the temporary file's before the rename, then the
    // folder's after it. A failed sync fails the save. Tests count or fail syncs with a hook of
    // their own; an empty hook restores the system's fsync.
    enum class SyncOf { File, Folder };
    using SyncHook = std::function<bool(int fd, SyncOf what)>;
    static void SetSyncHook(SyncHook hook);
};

}  // namespace Vermio
