// vermio-server started as a child process for tests and benchmarks on loopback: its standard
// output is read for the ROOM line, it is ended by its pid, and its CPU time can be read.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace LockstepTest {

class ServerProcess {
public:
    using Clock = std::chrono::steady_clock;

    // stderrPath: where the server's log goes (empty: /dev/null). stdoutPath: standard output
    // into that file instead of the pipe ReadLine reads (a chatty program would fill the pipe).
    ServerProcess(const std::string& exe, std::vector<std::string> args, const std::string& stderrPath = {},
                  const std::string& stdoutPath = {}) {
        int out[2];
        if (pipe(out) != 0) return;
        m_pid = fork();
        if (m_pid == 0) {
            const int file = stdoutPath.empty() ? -1 : open(stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(file >= 0 ? file : out[1], STDOUT_FILENO);
            const int err =
                open(stderrPath.empty() ? "/dev/null" : stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (err >= 0) dup2(err, STDERR_FILENO);
            close(out[0]);
            close(out[1]);
            std::string program = exe;
            std::vector<char*> argv{program.data()};
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        close(out[1]);
        m_out = out[0];
    }
    ~ServerProcess() {
        if (m_pid > 0 && !m_reaped) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0) close(m_out);
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    bool Started() const { return m_pid > 0; }
    pid_t Pid() const { return m_pid; }

    // Resident memory in kB (VmRSS of /proc/<pid>/status), -1 when unreadable.
    long RssKB() const {
        std::ifstream in("/proc/" + std::to_string(m_pid) + "/status");
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
        }
        return -1;
    }

    // Whether the process is still running (not exited, not a zombie).
    bool Alive() {
        if (m_pid <= 0 || m_reaped) return false;
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            Reaped(status);
            return false;
        }
        return true;
    }

    // The exit status once the process has ended (128 + signal when killed), -1 while it runs.
    int ExitCode() {
        Alive();
        return m_reaped ? m_status : -1;
    }

    // The next line of standard output, or nothing after the time limit or at its end.
    std::optional<std::string> ReadLine(std::chrono::milliseconds limit) {
        std::string line;
        const auto end = Clock::now() + limit;
        while (Clock::now() < end) {
            pollfd p{m_out, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) continue;
            char c;
            if (read(m_out, &c, 1) != 1) return std::nullopt;
            if (c == '\n') return line;
            line += c;
        }
        return std::nullopt;
    }

    // SIGTERM, then the exit status (128 + signal when killed; -1 when it did not end in time).
    int Terminate(std::chrono::milliseconds limit) {
        if (m_pid <= 0 || m_reaped) return -1;
        kill(m_pid, SIGTERM);
        const auto end = Clock::now() + limit;
        while (Clock::now() < end) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                Reaped(status);
                return m_status;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }

    // utime + stime in clock ticks (/proc/<pid>/stat fields 14 and 15), -1 when unreadable.
    long CpuTicks() const {
        std::ifstream in("/proc/" + std::to_string(m_pid) + "/stat");
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto close = text.rfind(')');
        if (close == std::string::npos || close + 2 > text.size()) return -1;
        std::istringstream fields(text.substr(close + 2));
        std::string field;
        long utime = -1, stime = -1;
        for (int i = 3; i <= 15 && fields >> field; ++i) {  // field 3 is the state
            if (i == 14) utime = std::atol(field.c_str());
            if (i == 15) stime = std::atol(field.c_str());
        }
        return utime < 0 || stime < 0 ? -1 : utime + stime;
    }

private:
    void Reaped(int status) {
        m_reaped = true;
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    pid_t m_pid = -1;
    int m_status = -1;
    int m_out = -1;
    bool m_reaped = false;
};

}  // namespace LockstepTest
