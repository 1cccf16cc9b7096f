/*
 * Builds timestamps with milliseconds and replaces whole files through a temporary one. The write
 * runs in a fixed order: create, write, sync, close, rename, then sync the folder. Up to the
 * rename, the first failure ends the work and comes back as text, with the temporary removed if it
 * was made. A failure to sync the folder is not reported.
 */
#include "platform/Util.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace Engine::Platform::detail {
namespace {

// Seconds and milliseconds come from one clock reading, so they belong together: 1714566896789 ms
// gives the second 1714566896 and the remainder 789.
std::string Format(bool utc, const char* pattern, const char* millisPattern) {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const int millis =
        static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm parts{};
    if (utc) gmtime_r(&seconds, &parts);
    else localtime_r(&seconds, &parts);
    char date[32];
    std::strftime(date, sizeof date, pattern, &parts);
    char out[48];
    std::snprintf(out, sizeof out, millisPattern, date, millis);
    return out;
}

std::string Errno(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

std::string UtcTimestamp() { return Format(true, "%Y-%m-%dT%H:%M:%S", "%s.%03dZ"); }
std::string FileTimestamp() { return Format(false, "%Y%m%d-%H%M%S", "%s-%03d"); }

std::string WriteFileAtomically(const std::filesystem::path& file, std::string_view contents) {
    // The temporary stays in the target's folder because rename cannot cross file systems. The
    // process id keeps two processes off each other's temporary.
    const std::filesystem::path temp = file.string() + ".tmp-" + std::to_string(getpid());
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return Errno(("cannot create " + temp.string()).c_str());
    std::size_t done = 0;
    while (done < contents.size()) {
        const ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // The text is built before close and unlink, as both may change errno.
            std::string error = Errno(("cannot write " + temp.string()).c_str());
            ::close(fd);
            ::unlink(temp.c_str());
            return error;
        }
        // write may take fewer bytes than asked for, so the loop goes on from there.
        done += static_cast<std::size_t>(n);
    }
    const bool synced = ::fsync(fd) == 0;
    std::string error = synced ? std::string() : Errno(("cannot sync " + temp.string()).c_str());
    // close runs even after a failed sync, but its error counts only when there is no earlier one.
    if (::close(fd) != 0 && error.empty()) error = Errno(("cannot close " + temp.string()).c_str());
    if (!error.empty()) {
        ::unlink(temp.c_str());
        return error;
    }
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        error = Errno(("cannot rename onto " + file.string()).c_str());
        ::unlink(temp.c_str());
        return error;
    }
    // The rename is durable once the folder's entry is.
    if (const int dir =
            ::open(file.parent_path().empty() ? "." : file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

}  // namespace Engine::Platform::detail
