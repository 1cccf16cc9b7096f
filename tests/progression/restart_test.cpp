// What is stored survives the end of the process: a child process stores every value and ends
// without any shutdown; and a child that stores in a loop is killed with SIGKILL 50 times at
// random moments, after which every stored value must be whole and none that a returned set had
// stored may be missing.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>

#include "CrashValues.h"
#include "ProgressionTestSupport.h"
#include "progression/AppConfig.h"
#include "progression/AppPrefs.h"
#include "progression/FileUtils.h"
#include "progression/TaskData.h"

extern char** environ;

using namespace Vermio;
namespace PlayerPrefs = Engine::PlayerPrefs;
namespace fs = std::filesystem;

namespace {

struct Child {
    pid_t pid = -1;
    int out = -1;  // read end of the child's stdout
};

Child Spawn(const std::vector<std::string>& args) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    Child child;
    if (posix_spawn(&child.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) child.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    child.out = fds[0];
    return child;
}

// Everything the child wrote until `fd` closes.
std::string Drain(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
    return text;
}

// Reads from `fd` into `text` until it holds `marker`; false when the pipe closed first or
// nothing came for a minute (a hang, not a slow machine).
bool ReadUntil(int fd, std::string& text, std::string_view marker) {
    char buffer[4096];
    while (text.find(marker) == std::string::npos) {
        pollfd pfd{fd, POLLIN, 0};
        if (::poll(&pfd, 1, 60000) != 1) return false;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) return false;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
}

int WaitExit(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

class RestartTest : public ProgressionTest::ProgressionFixture {};

TEST_F(RestartTest, EveryStoredValueSurvivesTheEndOfTheProcess) {
    PlayerPrefs::Close();
    Child child = Spawn({PROGRESSION_CHILD, "roundtrip", m_dir.path().string()});
    ASSERT_GT(child.pid, 0);
    Drain(child.out);
    ::close(child.out);
    const int status = WaitExit(child.pid);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    Reopen();

    EXPECT_EQ(PrefsManager::GetNickName(), "Ann 蛇");
    EXPECT_EQ(PrefsManager::GetUserID(), 54321u);
    EXPECT_EQ(PrefsManager::getCoins(), 123456);
    EXPECT_EQ(PrefsManager::getSkinId(), 9);
    EXPECT_EQ(PrefsManager::GetOwnerSkinIDs(), (std::vector<int>{0, 9}));
    EXPECT_EQ(PrefsManager::GetMagnetLevel(9), 1);
    EXPECT_EQ(PrefsManager::GetMagnifierLevel(9), 2);
    EXPECT_EQ(PrefsManager::GetMulLevel(9), 3);
    EXPECT_EQ(PrefsManager::GetSpeedUpLevel(9), 10);
    EXPECT_EQ(PrefsManager::GetMagnetLevel(8), 0);
    EXPECT_EQ(PrefsManager::GetUnlimitMaxLength(), 4321);
    EXPECT_EQ(PrefsManager::GetUnlimitMaxKill(), 17);
    EXPECT_EQ(PrefsManager::GetLimitMaxLength(), 2345);
    EXPECT_EQ(PrefsManager::GetLimitMaxKill(), 8);
    EXPECT_FALSE(PrefsManager::IsBgMusicOpen());
    EXPECT_FALSE(PrefsManager::IsGameSoundOpen());
    EXPECT_FALSE(PrefsManager::IsOpLeftHand());
    calendar.Set(2024, 6, 15);
    EXPECT_EQ(PrefsManager::getTodayADGoldTimes(), 2);  // stored on day 15: no reset today
    EXPECT_EQ(AppPrefs::GetInt(PrefsManager::LastLoginYear), 2023);
    EXPECT_EQ(AppPrefs::GetInt(PrefsManager::LastLoginDate), 365);
    EXPECT_EQ(AppPrefs::GetInt("TaskData_TaskType"), 7);
    EXPECT_EQ(AppPrefs::GetInt("TaskData_TaskId"), 5);
    TaskData task;
    task.taskType = 24;
    task.taskID = 123;
    task.LoadState();
    EXPECT_EQ(task.process, 250);
    EXPECT_EQ(task.curCompletedIndex, 2);
    EXPECT_EQ(task.status, TaskData::STATUS_REACHED);
    EXPECT_EQ(PrefsManager::GetSaveCount(), 14);

    const auto bytes = FileUtils::ReadFile(AppConfig::Path());
    ASSERT_TRUE(bytes);
    const auto config = AppConfig::Decode(*bytes);
    ASSERT_TRUE(config);
    EXPECT_EQ(config->mainUserData->id, 54321u);
    EXPECT_EQ(config->mainUserData->name, "Ann 蛇");
    EXPECT_EQ(config->mainUserData->defaultSnakeId, 1);
    EXPECT_TRUE(config->enableBgMusic);
    EXPECT_FALSE(config->enableSoundEffect);
}

TEST_F(RestartTest, AProcessKilledAtRandomMomentsLosesNoCompletedWriteAndTearsNone) {
    PlayerPrefs::Close();
    std::mt19937 random(20240615);
    std::array<long long, CrashValues::SLOTS> known{};  // the sequence each slot is known to hold at least
    long long knownConfig = 0;
    for (int round = 0; round < 50; ++round) {
        const long long base = static_cast<long long>(round + 1) * 1000000;
        Child child = Spawn({PROGRESSION_CHILD, "crashloop", m_dir.path().string(), std::to_string(base)});
        ASSERT_GT(child.pid, 0);
        // Wait until the loop runs (a preference write and a file save completed), however long
        // a loaded machine takes, then kill it at a random moment inside the loop.
        std::string reports;
        const bool running = ReadUntil(child.out, reports, "C ");
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 50000)(random)));
        ::kill(child.pid, SIGKILL);
        const int status = WaitExit(child.pid);
        reports += Drain(child.out);
        ::close(child.out);
        ASSERT_TRUE(running) << "round " << round << ": the write loop never completed a save";
        ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round << ": the child ended by itself, status " << status;

        std::array<long long, CrashValues::SLOTS> reported{};
        long long reportedConfig = 0;
        std::istringstream in(reports);
        std::string kind;
        while (in >> kind) {
            long long a = 0, b = 0;
            if (kind == "P" && in >> a >> b) reported[static_cast<std::size_t>(a)] = b;
            if (kind == "C" && in >> a) reportedConfig = a;
        }

        ASSERT_TRUE(PlayerPrefs::OpenFile(m_dir / "prefs.db"));
        for (int slot = 0; slot < CrashValues::SLOTS; ++slot) {
            const auto s = static_cast<std::size_t>(slot);
            const auto stored = CrashValues::Read(slot);
            const long long mustHave = std::max(known[s], reported[s]);
            if (mustHave == 0 && !stored) continue;  // never written yet
            ASSERT_TRUE(stored) << "round " << round << " slot " << slot << ": missing or torn";
            EXPECT_EQ(*stored % CrashValues::SLOTS, slot) << "round " << round << ": a value of another slot";
            EXPECT_GE(*stored, mustHave) << "round " << round << " slot " << slot << ": a completed write was lost";
            // At most the one write that was under way when the child died may be there on top.
            EXPECT_LE(*stored, std::max(mustHave, base) + CrashValues::SLOTS) << "round " << round << " slot " << slot;
            known[s] = *stored;
        }
        PlayerPrefs::Close();

        const auto bytes = FileUtils::ReadFile(AppConfig::Path());
        if (knownConfig == 0 && reportedConfig == 0 && !bytes) continue;
        ASSERT_TRUE(bytes) << "round " << round << ": AppConfig.data is gone";
        const auto config = AppConfig::Decode(*bytes);
        ASSERT_TRUE(config) << "round " << round << ": AppConfig.data does not decode (" << bytes->size() << " bytes)";
        const long long id = config->mainUserData->id;
        EXPECT_EQ(config->mainUserData->name, CrashValues::Text(id)) << "round " << round;
        EXPECT_EQ(config->mainUserData->level, id % 1000) << "round " << round;
        EXPECT_GE(id, std::max(knownConfig, reportedConfig)) << "round " << round << ": a completed save was lost";
        knownConfig = id;
    }
    EXPECT_GT(knownConfig, 0);  // the file was rewritten on the way

    int temps = 0;
    for (const auto& entry : fs::directory_iterator(m_dir.path()))
        temps += entry.path().filename().string().starts_with("AppConfig.data.tmp-") ? 1 : 0;
    EXPECT_LE(temps, 50);  // at most one left behind per kill, removed by later saves once stale
}

}  // namespace
