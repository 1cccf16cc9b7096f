/*
 * Builds log lines and sends them to the engine log and, while EnableSave is on, to a file. The
 * Log, LogWarning and LogError calls end in Write, which has MakeLine build the text once and
 * hands it to both outputs; only the engine copy gets Prefix. One LogFile object serves the whole
 * process, and its mutex covers the folder check, the opening and the write, so lines from several
 * threads do not mix in the file.
 */
#include "runtime/Debuger.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "Engine/Log.h"
#include "Engine/Paths.h"

namespace Tarn {
namespace {

std::string TimeOfDay() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    // The remainder is the part of the current second: 1234567 ms since the epoch gives 567.
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&t, &local);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(ms));
    return buf;
}

// The log file is opened lazily the first time a line is saved and kept for the process.
class LogFile {
public:
    void Append(char level, const std::string& line) {
        std::lock_guard lock(m_mutex);
        // The folder follows the settings (--data-dir may be applied after the first line).
        if (std::filesystem::path dir = Dir(); dir != m_dir) {
            // Closing makes the is_open test below fail, which reopens the log in the new folder.
            // A change of LogFileName alone does not reopen an open file.
            m_out.close();
            m_dir = std::move(dir);
        }
        // If opening fails, this line is left out of the file and the next Append tries again.
        if (!m_out.is_open() && !Open()) return;
        m_out << '[' << level << ']' << line << '\n';
        m_out.flush();
    }

private:
    bool Open() {
        namespace fs = std::filesystem;
        const fs::path& dir = m_dir;
        // With an error code, create_directories does not throw on a file system error; a folder
        // that could not be made shows up as a failed open.
        std::error_code ec;
        fs::create_directories(dir, ec);
        std::string name = Debuger::LogFileName;
        if (name.empty()) {
            const std::time_t t = std::time(nullptr);
            std::tm local{};
            localtime_r(&t, &local);
            char buf[40];
            std::strftime(buf, sizeof buf, "%Y%m%d_%H%M%S.log", &local);
            name = buf;
        }
        m_out.open(dir / name, std::ios::app);
        return m_out.is_open();
    }
    static std::filesystem::path Dir() {
        if (!Debuger::LogFileDir.empty()) return Debuger::LogFileDir;
        return Engine::Paths::DataDir() / "DebugerLog";
    }

    std::mutex m_mutex;
    std::filesystem::path m_dir;
    std::ofstream m_out;
};

LogFile& File() {
    static LogFile file;
    return file;
}

}  // namespace

// Works in a single pass and never rescans inserted text, so an argument that itself contains
// "{1}" is printed as it is.
std::string Debuger::Format(std::string_view format, const std::vector<std::string>& args) {
    std::string out;
    out.reserve(format.size() + 16);
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '{') {
            std::size_t j = i + 1;
            std::size_t index = 0;
            bool digits = false;
            // The distance limit accepts at most five digits, so index stays at or below 99999 and
            // cannot overflow.
            while (j < format.size() && format[j] >= '0' && format[j] <= '9' && j - i < 6) {
                index = index * 10 + static_cast<std::size_t>(format[j] - '0');
                digits = true;
                ++j;
            }
            // When this fails, only the brace is copied and scanning goes on with the next
            // character: "{7}" with two arguments stays "{7}", while "{{0}" with "a" gives "{a".
            if (digits && j < format.size() && format[j] == '}' && index < args.size()) {
                out += args[index];
                // i now stands on the closing brace, and the loop's increment steps past it.
                i = j;
                continue;
            }
        }
        out += format[i];
    }
    return out;
}

std::string Debuger::MakeLine(std::string_view tag, std::string_view message) {
    std::string line;
    if (EnableTime) {
        line += TimeOfDay();
        line += ' ';
    }
    line += tag;
    line += "::";
    line += message;
    return line;
}

void Debuger::Write(Level level, std::string_view tag, std::string_view message) {
    const std::string line = MakeLine(tag, message);
    const auto engineLevel = level == Level::Info      ? Engine::LogLevel::Info
                             : level == Level::Warning ? Engine::LogLevel::Warning
                                                       : Engine::LogLevel::Error;
    if (Prefix.empty()) {
        Engine::Log::Write(engineLevel, line);
    } else {
        Engine::Log::Write(engineLevel, Prefix + line);
    }
    if (EnableSave) File().Append(level == Level::Info ? 'I' : level == Level::Warning ? 'W' : 'E', line);
}

void Debuger::Log(std::string_view message) {
    if (!EnableLog) return;
    Write(Level::Info, "", message);
}

void Debuger::Log(std::string_view tag, std::string_view message) {
    if (!EnableLog) return;
    Write(Level::Info, tag, message);
}

void Debuger::LogWarning(std::string_view tag, std::string_view message) { Write(Level::Warning, tag, message); }

void Debuger::LogError(std::string_view tag, std::string_view message) { Write(Level::Error, tag, message); }

}  // namespace Tarn
