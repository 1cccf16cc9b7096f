/*
 * Gives the installation a random identifier that persists in a file in the data directory. The
 * first request reads the file or, if it is missing or malformed, writes a new identifier to a
 * temporary file and moves that into place; later requests use the cached value. An identifier
 * that cannot be stored is not handed out, since it would differ on the next run.
 */
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>

#include "Engine/Log.h"
#include "Engine/Paths.h"
#include "platform/Desktop.h"
#include "platform/Util.h"

namespace fs = std::filesystem;

namespace Engine::Platform {
namespace {

bool IsIdentifier(const std::string& s) {
    if (s.size() != 36) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // These are the hyphen positions of the 8-4-4-4-12 form; the other 32 characters must be
        // lower-case hex digits.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? s[i] != '-'
                 : !std::isxdigit(static_cast<unsigned char>(s[i])) || std::isupper(static_cast<unsigned char>(s[i])))
            return false;
    }
    return true;
}

// A random (version 4) UUID from the system's entropy source.
std::string NewIdentifier() {
    std::random_device entropy;
    unsigned char bytes[16];
    for (int i = 0; i < 16; i += 4) {
        const unsigned value = entropy();
        std::memcpy(bytes + i, &value, 4);
    }
    // The high half of this byte is the version and becomes 4: 0xA7 turns into 0x47.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    // The top two bits are the variant and become binary 10: 0xFF turns into 0xBF.
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < 16; ++i) {
        // Hyphens before bytes 4, 6, 8 and 10 land at text positions 8, 13, 18 and 23, as
        // IsIdentifier expects.
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += hex[bytes[i] >> 4];
        out += hex[bytes[i] & 15];
    }
    return out;
}

std::optional<std::string> ReadIdentifier(const fs::path& file) {
    std::ifstream in(file);
    if (!in) return std::nullopt;
    std::string text;
    std::getline(in, text);
    if (!text.empty() && text.back() == '\r') text.pop_back();
    return text;
}

class DesktopDevice final : public IDeviceInfo {
public:
    std::optional<std::string> Identifier() override {
        const fs::path file = Paths::DataFile("device-id");
        // The path is part of the cache key because the data directory can change. A failed load
        // leaves m_cached empty, so the next call tries again.
        if (m_cached && m_cachedFile == file) return m_cached;
        m_cached = Load(file);
        m_cachedFile = file;
        return m_cached;
    }

private:
    static std::optional<std::string> Load(const fs::path& file) {
        std::error_code ec;
        const bool exists = fs::exists(file, ec);
        if (exists) {
            if (auto id = ReadIdentifier(file); id && IsIdentifier(*id)) return id;
            Log::Warning("Device: " + file.string() + " holds no valid identifier; making a new one");
        }
        const std::string id = NewIdentifier();
        // The process id keeps two processes starting together from writing the same temporary
        // file.
        const fs::path temp = file.string() + ".new-" + std::to_string(getpid());
        if (std::string error = detail::WriteFileAtomically(temp, id + "\n"); !error.empty()) {
            Log::Error("Device: cannot store the identifier: " + error);
            return std::nullopt;
        }
        // link fails if the target exists, so it cannot replace a malformed file; that case goes
        // straight to the rename below.
        if (!exists) {
            // Linked, not renamed, into place: when two processes start at once the second
            // finds the first's identifier instead of replacing it.
            if (::link(temp.c_str(), file.c_str()) == 0) {
                ::unlink(temp.c_str());
                Log::Info("Device: new identifier stored in " + file.string());
                return id;
            }
            if (errno == EEXIST) {
                if (auto theirs = ReadIdentifier(file); theirs && IsIdentifier(*theirs)) {
                    ::unlink(temp.c_str());
                    return theirs;
                }
            }
        }
        // Also reached when link failed for another reason, such as a file system without hard
        // links, or when the other process's file is not valid.
        if (::rename(temp.c_str(), file.c_str()) != 0) {
            Log::Error("Device: cannot store the identifier in " + file.string() + ": " + std::strerror(errno));
            ::unlink(temp.c_str());
            return std::nullopt;
        }
        Log::Info("Device: new identifier stored in " + file.string());
        return id;
    }

    std::optional<std::string> m_cached;
    fs::path m_cachedFile;
};

}  // namespace

std::unique_ptr<IDeviceInfo> CreateDesktopDevice() { return std::make_unique<DesktopDevice>(); }

}  // namespace Engine::Platform
