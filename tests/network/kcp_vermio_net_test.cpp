// End to end: the diagnostic tool's kcp-echo on 127.0.0.1 and kcp-probe against it, as a person
// checking their network would run them. Every child is bounded in time and ended by its id.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

// Drives the command-line tool as real child processes and judges it by exit status and printed
// text. The fixture starts one kcp-echo per test on a port the system picks, reads that port from
// its output and hands it to each probe. Spawn starts a child, ReadLineWith follows its output and
// WaitExit reaps it. A spawned child has to go through WaitExit, or it stays behind as a zombie.
// Without VERMIO_NET_EXE a single skipped test takes the place of all this.
extern char** environ;

namespace {

#ifdef VERMIO_NET_EXE

struct Child {
    pid_t pid = -1;
    int out = -1;  // its standard output, when captured
};

Child Spawn(const std::vector<std::string>& args, bool captureOutput) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(VERMIO_NET_EXE));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int pipeFds[2] = {-1, -1};
    // Both pipe ends are close-on-exec, so the child keeps just the copy that dup2 makes as
    // descriptor 1. If pipe2 fails, both entries stay -1 and the child runs uncaptured.
    if (captureOutput && ::pipe2(pipeFds, O_CLOEXEC) == 0) posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    Child child;
    if (posix_spawn(&child.pid, VERMIO_NET_EXE, &actions, nullptr, argv.data(), environ) != 0) child.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent gives up its write end here; otherwise the read in ReadLineWith would not report
    // end of file once the child is gone.
    if (pipeFds[1] >= 0) ::close(pipeFds[1]);
    child.out = pipeFds[0];
    return child;
}

// The exit status, or -1 when the child had to be killed after the limit.
int WaitExit(Child& child, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (::waitpid(child.pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child.pid, SIGKILL);
            ::waitpid(child.pid, &status, 0);
            child.pid = -1;
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    child.pid = -1;
    if (child.out >= 0) ::close(child.out);
    child.out = -1;
    // A child ended by a signal also gives -1, so the 0 expected in TearDown holds only if
    // kcp-echo handles SIGTERM and exits by itself.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reads the child's output until a line holding `marker` is complete; "" after the limit.
std::string ReadLineWith(const Child& child, const std::string& marker, std::chrono::seconds limit) {
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        const auto at = text.find(marker);
        // The newline must come after the marker: a read may stop inside the port number, giving
        // 40 of 40001.
        if (at != std::string::npos && text.find('\n', at) != std::string::npos)
            return text.substr(at, text.find('\n', at) - at);
        pollfd p{child.out, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        char buf[256];
        const ssize_t n = ::read(child.out, buf, sizeof buf);
        // End of output also ends the wait, so a child that dies early gives "" without using up
        // the limit.
        if (n <= 0) break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    return {};
}

class VermioNetEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        m_echo = Spawn({"kcp-echo", "--port", "0", "--bind", "127.0.0.1"}, true);
        ASSERT_GT(m_echo.pid, 0);
        const std::string line = ReadLineWith(m_echo, "listening on 127.0.0.1:", std::chrono::seconds(10));
        ASSERT_FALSE(line.empty()) << "kcp-echo did not start";
        m_port = line.substr(line.rfind(':') + 1);
    }
    void TearDown() override {
        // TearDown also runs after a failed SetUp, and kill with -1 would signal every process the
        // user may signal.
        if (m_echo.pid <= 0) return;
        ::kill(m_echo.pid, SIGTERM);
        EXPECT_EQ(WaitExit(m_echo, std::chrono::seconds(10)), 0) << "kcp-echo ends cleanly on SIGTERM";
    }
    int Probe(std::vector<std::string> extra) {
        std::vector<std::string> args = {"kcp-probe", "127.0.0.1", m_port};
        args.insert(args.end(), extra.begin(), extra.end());
        Child probe = Spawn(args, false);
        return probe.pid > 0 ? WaitExit(probe, std::chrono::seconds(60)) : -1;
    }

    Child m_echo;
    std::string m_port;
};

TEST_F(VermioNetEndToEnd, ProbeGetsEveryMessageBackThroughTheEcho) {
    EXPECT_EQ(Probe({"--size", "100", "--count", "200"}), 0);
    EXPECT_EQ(Probe({"--size", "3000", "--count", "100", "--loss", "10", "--seed", "3"}), 0)
        << "messages of several segments over a lossy, reordering link";
}

TEST_F(VermioNetEndToEnd, BadUsageAndAMissingServerAreReported) {
    EXPECT_EQ(Probe({"--size", "0"}), 2);
    EXPECT_EQ(Probe({"--bogus"}), 2);
    Child noPort = Spawn({"kcp-echo"}, false);
    EXPECT_EQ(WaitExit(noPort, std::chrono::seconds(10)), 2);
    // Nobody answers on port 9 of loopback: a time-out, status 1.
    Child lonely = Spawn({"kcp-probe", "127.0.0.1", "9", "--count", "3", "--timeout", "1"}, false);
    EXPECT_EQ(WaitExit(lonely, std::chrono::seconds(20)), 1);
}

#else
TEST(VermioNetEndToEnd, NeedsTheTool) { GTEST_SKIP() << "vermio-net is not part of this build"; }
#endif

}  // namespace
