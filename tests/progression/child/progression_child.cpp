// A separate process for the restart and crash tests of the progression store.
//   progression_child roundtrip <data dir>         sets every stored value once and exits at once
//   progression_child crashloop <data dir> <base>  sets values and rewrites "AppConfig.data" until
//                                                  killed; after each completed write it reports
//                                                  "P <slot> <seq>" or "C <seq>" on stdout
// The crash loop's values carry their sequence number and a check text, so a reader can tell a
// completely written value from a torn one; sequence numbers only grow.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "../CrashValues.h"
#include "Engine/Paths.h"
#include "Engine/PlayerPrefs.h"
#include "progression/AppConfig.h"
#include "progression/AppPrefs.h"
#include "progression/PrefsManager.h"
#include "progression/TaskData.h"
#include "runtime/Debuger.h"

using namespace Vermio;

namespace {

void Report(const std::string& line) {
    const std::string text = line + "\n";
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
        if (n <= 0) std::_Exit(3);
        done += static_cast<std::size_t>(n);
    }
}

int RoundTrip() {
    PrefsManager::SetNickName("Ann 蛇");
    PrefsManager::SetUserID(54321);
    PrefsManager::setCoins(123456);
    PrefsManager::setSkinId(9);
    PrefsManager::AddOwnerSkinID(0);
    PrefsManager::AddOwnerSkinID(9);
    PrefsManager::SetMagnetLevel(9, 1);
    PrefsManager::SetMagnifierLevel(9, 2);
    PrefsManager::SetMulLevel(9, 3);
    PrefsManager::SetSpeedUpLevel(9, 10);
    PrefsManager::SetUnlimitMaxLength(4321);
    PrefsManager::SetUnlimitMaxKill(17);
    PrefsManager::SetLimitMaxLength(2345);
    PrefsManager::SetLimitMaxKill(8);
    PrefsManager::CloseBgMusic();
    PrefsManager::CloseGameSound();
    PrefsManager::SetOpLeftHand(false);
    PrefsManager::setTodayADGoldTimes(2);
    AppPrefs::SetInt(PrefsManager::SnakeDay, 15);
    AppPrefs::SetInt(PrefsManager::LastLoginYear, 2023);
    AppPrefs::SetInt(PrefsManager::LastLoginDate, 365);
    AppPrefs::SetInt("TaskData_TaskType", 7);
    AppPrefs::SetInt("TaskData_TaskId", 5);
    TaskData task;
    task.taskType = 24;
    task.taskID = 123;
    task.process = 250;
    task.curCompletedIndex = 2;
    task.status = TaskData::STATUS_REACHED;
    task.SaveState();
    PrefsManager::SetSaveCount(14);
    AppConfig::Value().mainUserData->id = 54321;
    AppConfig::Value().mainUserData->name = "Ann 蛇";
    AppConfig::Value().mainUserData->defaultSnakeId = 1;
    AppConfig::Value().enableSoundEffect = false;
    if (!AppConfig::Save()) return 4;
    std::_Exit(0);  // no clean shutdown: what is stored must already be on disk
}

int CrashLoop(long long base) {
    for (long long seq = base + 1;; ++seq) {
        const int slot = static_cast<int>(seq % CrashValues::SLOTS);
        if (!CrashValues::Write(slot, seq)) return 5;
        Report("P " + std::to_string(slot) + " " + std::to_string(seq));
        if (seq % 3 == 0) {
            AppConfig::Value().mainUserData->id = static_cast<std::uint32_t>(seq);
            AppConfig::Value().mainUserData->name = CrashValues::Text(seq);
            AppConfig::Value().mainUserData->level = static_cast<int>(seq % 1000);
            if (!AppConfig::Save()) return 6;
            Report("C " + std::to_string(seq));
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    Tarn::Debuger::EnableLog = false;
    const std::string mode = argv[1];
    Engine::Paths::SetDataDir(argv[2]);
    if (!Engine::PlayerPrefs::OpenFile(Engine::Paths::DataFile("prefs.db"))) return 3;
    if (mode == "roundtrip") return RoundTrip();
    if (mode == "crashloop" && argc >= 4) return CrashLoop(std::atoll(argv[3]));
    return 2;
}
