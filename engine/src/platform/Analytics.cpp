/*
 * Appends timestamped, tab-separated usage lines to a log file from a background thread, so
 * callers do not wait for the disk. Page and event calls build a line and queue it under a mutex;
 * the writer swaps the whole queue out, writes it unlocked and then advances a count of lines
 * handled. Flush waits on that count, and the destructor sets the stop flag and joins the writer.
 */
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Engine/Log.h"
#include "platform/Desktop.h"
#include "platform/Util.h"

namespace fs = std::filesystem;

namespace Engine::Platform {
namespace {

// 4u << 20 is 4 * 1,048,576 = 4,194,304 bytes. The size is checked before a batch is appended, so
// the file can pass the limit by one batch.
constexpr std::uintmax_t kRotateBytes = 4u << 20;  // then analytics.log becomes analytics.log.1

// One line per call; names are written as given except control characters, which would
// break the line format.
std::string Clean(std::string_view name) {
    std::string out(name);
    // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative, compare
    // below 0x20 and become a blank.
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    return out;
}

class LogAnalytics final : public IAnalytics {
public:
    explicit LogAnalytics(fs::path file) : m_file(std::move(file)), m_writer([this] { Write(); }) {}

    ~LogAnalytics() override {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_writer.join();  // writes what is queued before it ends
    }

    void PageBegin(std::string_view page) override {
        const std::string name = Clean(page);
        // A second begin for the same page overwrites the start, so the duration counts from the
        // latest one.
        m_pageStarts[name] = std::chrono::steady_clock::now();
        Queue("page_begin\t" + name);
    }

    void PageEnd(std::string_view page) override {
        const std::string name = Clean(page);
        std::string line = "page_end\t" + name;
        // An end without a matching begin is still logged, just without the duration field.
        if (auto it = m_pageStarts.find(name); it != m_pageStarts.end()) {
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - it->second).count();
            char text[32];
            std::snprintf(text, sizeof text, "\t%.3f", seconds);
            line += text;
            m_pageStarts.erase(it);
        }
        Queue(std::move(line));
    }

    void CountEvent(std::string_view eventId) override { Queue("event\t" + Clean(eventId)); }

    void Flush() override {
        std::unique_lock lock(m_mutex);
        // Taken under the lock, so lines queued later do not prolong the wait: with 7 queued and 5
        // written, it returns once m_written reaches 7.
        const std::uint64_t target = m_queued;
        m_wake.notify_all();
        m_flushed.wait(lock, [&] { return m_written >= target; });
    }

private:
    void Queue(std::string line) {
        {
            std::lock_guard lock(m_mutex);
            m_lines.push_back(detail::UtcTimestamp() + "\t" + line + "\n");
            ++m_queued;
        }
        m_wake.notify_one();
    }

    void Write() {
        std::vector<std::string> batch;
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [&] { return m_stop || !m_lines.empty(); });
            // Stop alone does not end the loop; lines still queued get one more round first.
            if (m_lines.empty() && m_stop) return;
            batch.swap(m_lines);
            lock.unlock();
            Append(batch);
            const std::uint64_t count = batch.size();
            batch.clear();
            lock.lock();
            // Counted even when Append could not open the file, otherwise Flush would wait forever
            // for lines that were dropped.
            m_written += count;
            m_flushed.notify_all();
        }
    }

    void Append(const std::vector<std::string>& lines) {
        std::error_code ec;
        fs::create_directories(m_file.parent_path(), ec);
        // For a missing file file_size returns the largest value and sets ec, so the !ec test is
        // what prevents a rename then. An existing ".1" file is replaced.
        if (fs::file_size(m_file, ec) > kRotateBytes && !ec) fs::rename(m_file, m_file.string() + ".1", ec);
        std::FILE* out = std::fopen(m_file.c_str(), "ab");
        if (!out) {
            if (!m_reported) Log::Warning("Analytics: cannot write " + m_file.string());
            m_reported = true;
            return;
        }
        for (const std::string& line : lines) std::fwrite(line.data(), 1, line.size(), out);
        std::fclose(out);
    }

    const fs::path m_file;
    std::map<std::string, std::chrono::steady_clock::time_point> m_pageStarts;  // main thread
    std::mutex m_mutex;
    std::condition_variable m_wake, m_flushed;
    std::vector<std::string> m_lines;
    std::uint64_t m_queued = 0, m_written = 0;
    bool m_stop = false;
    bool m_reported = false;  // writer thread only
    std::thread m_writer;     // last: starts once everything above exists
};

}  // namespace

std::unique_ptr<IAnalytics> CreateLogAnalytics(fs::path file) {
    return std::make_unique<LogAnalytics>(std::move(file));
}

}  // namespace Engine::Platform
