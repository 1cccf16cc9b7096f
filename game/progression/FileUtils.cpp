#include "progression/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "runtime/Debuger.h"

namespace fs = std::filesystem;
using Tarn::Debuger;

namespace Vermio {
namespace {

// Temporary files are "<name>.tmp-XXXXXX" beside the target; one left by a crash is removed by
// a later save once it is old enough that no other writer can still be busy with it.
constexpr std::string_view kTempMarker = ".tmp-";
constexpr auto kStaleTempAge = std::chrono::minutes(1);

std::string ErrorText(int error) { return std::strerror(error); }

void RemoveStaleTemps(const fs::path& target) {
    std::error_code ec;
    const std::string prefix = target.filename().string() + std::string(kTempMarker);
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const auto now = fs::file_time_type::clock::now();
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() != prefix.size() + 6 || !name.starts_with(prefix)) continue;
        std::error_code timeError;
        const auto written = fs::last_write_time(it->path(), timeError);
        if (!timeError && now - written > kStaleTempAge) fs::remove(it->path(), timeError);
    }
}

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

FileUtils::SyncHook& Hook() {
    static FileUtils::SyncHook hook;
    return hook;
}

bool Sync(int fd, FileUtils::SyncOf what) {
    if (Hook()) return Hook()(fd, what);
    if (::fsync(fd) == 0) return true;
    return what == FileUtils::SyncOf::Folder && errno == EINVAL;  // some file systems cannot sync a directory
}

// Makes the rename itself durable: the directory entry is flushed too.
bool SyncDirectory(const fs::path& dir) {
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = Sync(fd, FileUtils::SyncOf::Folder);
    const int error = errno;
    ::close(fd);
    errno = error;
    return ok;
}

}  // namespace

std::optional<FileUtils::Bytes> FileUtils::ReadFile(const std::string& fullpath) {
    std::error_code ec;
    if (!fs::is_regular_file(fullpath, ec)) {
        Debuger::LogError(LOG_TAG, "ReadFile() File is Not Exist: {0}", fullpath);
        return std::nullopt;
    }
    const int fd = ::open(fullpath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        Debuger::LogError(LOG_TAG, "ReadFile() Path:{0}, Error:{1}", fullpath, ErrorText(errno));
        return std::nullopt;
    }
    Bytes bytes;
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        Debuger::LogError(LOG_TAG, "ReadFile() Path:{0}, Error:{1}", fullpath, ErrorText(errno));
        ::close(fd);
        return bytes;
    }
    bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            Debuger::LogError(LOG_TAG, "ReadFile() Path:{0}, Error:{1}", fullpath, ErrorText(errno));
            break;
        }
        if (n == 0) break;  // the file shrank while being read
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);  // never hand out bytes that were not read
    ::close(fd);
    return bytes;
}

std::string FileUtils::ReadString(const std::string& fullpath) {
    const auto bytes = ReadFile(fullpath);
    if (!bytes || bytes->empty()) return {};
    return std::string(bytes->begin(), bytes->end());
}

std::string FileUtils::ReadStringASCII(const std::string& fullpath) {
    std::string text = ReadString(fullpath);
    for (char& c : text)
        if (static_cast<unsigned char>(c) > 127) c = '?';
    return text;
}

int FileUtils::SaveFile(const std::string& fullpath, const Bytes* bytes) {
    if (!bytes) return SaveFile(fullpath, std::span<const std::uint8_t>{});
    return SaveFile(fullpath, std::span<const std::uint8_t>(*bytes));
}

int FileUtils::SaveFile(const std::string& fullpath, std::string_view text) {
    return SaveFile(fullpath,
                    std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

int FileUtils::SaveFile(const std::string& fullpath, std::span<const std::uint8_t> bytes) {
    const fs::path target(fullpath);
    const fs::path dir = target.parent_path();
    std::error_code ec;
    if (!dir.empty() && !fs::is_directory(dir, ec)) {
        fs::create_directories(dir, ec);
        if (ec) {
            Debuger::LogError(LOG_TAG, "SaveFile() CreateDirectory Error! Dir:{0}, Error:{1}", dir.string(),
                              ec.message());
            return -1;
        }
    }
    if (target.filename().empty()) {
        Debuger::LogError(LOG_TAG, "SaveFile() Path:{0}, Error:{1}", fullpath, ErrorText(EISDIR));
        return -1;
    }
    RemoveStaleTemps(target);

    std::string temp = fullpath + std::string(kTempMarker) + "XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        Debuger::LogError(LOG_TAG, "SaveFile() Path:{0}, Error:{1}", fullpath, ErrorText(errno));
        return -1;
    }
    ::fchmod(fd, 0644);
    // Synced before the rename: a rename that reaches the disk before the data would leave an
    // empty or torn file after a power cut, which no killed process shows.
    bool ok = WriteAll(fd, bytes.data(), bytes.size()) && Sync(fd, SyncOf::File);
    int error = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && ::rename(temp.c_str(), fullpath.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        Debuger::LogError(LOG_TAG, "SaveFile() Path:{0}, Error:{1}", fullpath, ErrorText(error));
        return -1;
    }
    if (!SyncDirectory(dir)) {
        // The new contents are in place, but a power cut may still take the rename back: not
        // a save the caller can count on.
        Debuger::LogError(LOG_TAG, "SaveFile() Path:{0}, Error:{1}", fullpath, ErrorText(errno));
        return -1;
    }
    return static_cast<int>(bytes.size());
}

void FileUtils::SetSyncHook(SyncHook hook) { Hook() = std::move(hook); }

}  // namespace Vermio
