/*
 * Advances one daily task and a list of achievements from game events, keeps their state in the
 * preferences and pays coins for reached stages. Start loads both lists from configuration text
 * and stored state, then keeps or redraws the daily task. Event methods check the daily task first
 * and then move achievements by adding to a total or raising a best value; both paths store the
 * result and post a red point update. Collecting a reward moves a task to its next stage or closes
 * it. The daily task is a pointer into the daily list, so reloading that list must set it again.
 */
#include "progression/GameTaskSystem.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <stdexcept>

#include "Engine/Resources.h"
#include "progression/AppPrefs.h"
#include "progression/Calendar.h"
#include "progression/Notifications.h"
#include "progression/PrefsManager.h"
#include "progression/StatisticsManager.h"
#include "progression/TaskConfig.h"
#include "progression/UserManager.h"
#include "runtime/Debuger.h"

using Tarn::Debuger;

namespace Vermio {
namespace {

// Held in a function-local static, so it is built on first use and shared by the whole process
// rather than by one component. It stays empty until SetGameModeSource is called, and GameMode
// then answers NO_GAME.
GameTaskSystem::ModeSource& TheModeSource() {
    static GameTaskSystem::ModeSource source;
    return source;
}

// The generator is seeded once per process and then reused by later draws. The count must be at
// least 1, since the distribution needs a range that is not empty.
int TimeSeededDraw(int count) {
    static std::mt19937 generator{std::random_device{}()};
    return std::uniform_int_distribution<int>(0, count - 1)(generator);
}

constexpr int T(TaskType type) { return static_cast<int>(type); }

}  // namespace

GameTaskSystem::GameTaskSystem() {
    // Checked before the pointer is set, so a failed second construction leaves the first instance
    // registered. The destructor doesn't run for an object whose constructor threw.
    if (instance) throw std::logic_error("任务系统只可实例化一次，要使用请使用GameTaskSystem.instance");
    instance = this;
}

GameTaskSystem::~GameTaskSystem() {
    if (instance == this) instance = nullptr;
}

void GameTaskSystem::SetGameModeSource(ModeSource source) { TheModeSource() = std::move(source); }

int GameTaskSystem::GameMode() {
    const ModeSource& source = TheModeSource();
    return source ? source() : NO_GAME;
}

void GameTaskSystem::Start() { TaskInit(); }

void GameTaskSystem::TaskInit() {
    LoadDailyTasks();
    LoadAchievementTasks();
}

std::string GameTaskSystem::LoadConfig(const std::string& text, const char* path) {
    // A text set on the component beforehand wins over the asset, and the asset is then not read
    // at all.
    if (!text.empty()) return text;
    auto loaded = Engine::Resources::LoadText(path);
    if (!loaded) Debuger::LogError(LOG_TAG, "TaskInit() the task configuration {0} is missing", path);
    return loaded.value_or(std::string());
}

// --- loading

void GameTaskSystem::LoadDailyTasks() {
    // Cleared before the list is replaced, because the old pointer refers to an element that the
    // assignment destroys. With an empty list it stays null, and the other methods treat that as
    // having no daily task.
    tadayTask = nullptr;
    _needUpdateDailyTask = false;
    dailyTasks = TaskConfig::Parse(LoadConfig(dailyTaskcfg, DAILY_CONFIG_PATH), "daily tasks");
    for (TaskData& task : dailyTasks) task.LoadState();
    if (dailyTasks.empty()) return;

    // The pair 0 and 0 counts as nothing stored, so it leads to a draw without the warning below.
    const int type = AppPrefs::GetInt(KEY_TASK_TYPE), id = AppPrefs::GetInt(KEY_TASK_ID);
    if (type != 0 || id != 0) {
        for (TaskData& task : dailyTasks)
            if (task.taskType == type && task.taskID == id) tadayTask = &task;
        if (!tadayTask)
            Debuger::LogWarning(LOG_TAG, "TaskInit() the stored daily task {0}_{1} is not configured; drawing another",
                                type, id);
    }
    // Only a task collected on an earlier day is replaced: the collection day is all that is
    // stored, so keying the draw on it alone would redraw (and wipe) the new task at every
    // start until it is collected too.
    if (!tadayTask || CollectedBeforeToday()) DrawDailyTask();
    // Also runs when the stored task was kept, so the preferences name the task now in use in
    // either case.
    StoreTodayTask();
}

// Compares the year first and the day of the year second. A task collected on day 365 of 2023
// counts as earlier on day 1 of 2024, although 365 is greater than 1. Today's values are the
// fallbacks for a missing date, so the task is then kept. A stored date later than now, as after
// the clock is set back, keeps it too.
bool GameTaskSystem::CollectedBeforeToday() const {
    if (!tadayTask || tadayTask->status != TaskData::STATUS_COLLECTED) return false;
    const CalendarTime now = Calendar::Now();
    const int year = now.year, dayOfYear = now.DayOfYear();
    const int lastYear = AppPrefs::GetInt(PrefsManager::LastLoginYear, year);
    const int lastDay = AppPrefs::GetInt(PrefsManager::LastLoginDate, dayOfYear);
    return lastYear < year || (lastYear == year && lastDay < dayOfYear);
}

bool GameTaskSystem::RenewDailyTask() {
    if (dailyTasks.empty() || !CollectedBeforeToday()) return false;
    DrawDailyTask();
    StoreTodayTask();
    Notifications::Post(this, Notifications::UpdateRedPoint);
    return true;
}

// Draws a type first and then takes the first configured task of that type. The list must not be
// empty because of the fallback to its first element; both callers check that. The clamp keeps an
// index from an installed draw source inside the type table. Nothing is stored here, so
// StoreTodayTask has to follow.
void GameTaskSystem::DrawDailyTask() {
    constexpr int count = static_cast<int>(std::size(kDailyTaskTypes));
    const int index = std::clamp(m_draw ? m_draw(count) : TimeSeededDraw(count), 0, count - 1);
    const int type = kDailyTaskTypes[index];
    tadayTask = nullptr;
    for (TaskData& task : dailyTasks)
        if (task.taskType == type) {
            tadayTask = &task;
            break;
        }
    if (!tadayTask) {
        Debuger::LogWarning(LOG_TAG, "DrawDailyTask() no daily task of type {0}; taking the first one", type);
        tadayTask = &dailyTasks.front();
    }
    // A new day's task is a fresh task, whatever an earlier day left stored for it.
    tadayTask->process = 0;
    tadayTask->curCompletedIndex = 0;
    tadayTask->status = TaskData::STATUS_IN_PROGRESS;
    _needUpdateDailyTask = true;
}

// Stores which task is today's as well as its progress; LoadDailyTasks needs the id and type to
// find the same element again.
void GameTaskSystem::StoreTodayTask() {
    if (!tadayTask) return;
    AppPrefs::SetInt(KEY_TASK_ID, tadayTask->taskID);
    AppPrefs::SetInt(KEY_TASK_TYPE, tadayTask->taskType);
    tadayTask->SaveState();
}

void GameTaskSystem::LoadAchievementTasks() {
    achievementTasks = TaskConfig::Parse(LoadConfig(achievementTaskcfg, ACHIEVEMENT_CONFIG_PATH), "achievements");
    for (TaskData& task : achievementTasks) {
        task.LoadState();
        task.FixStatus();
    }
}

// --- updates

bool GameTaskSystem::DailyIs(TaskType type) const {
    // Guards AddDaily, which uses the pointer without a check of its own. A collected task no
    // longer matches, so later events cannot move it.
    return tadayTask && tadayTask->taskType == T(type) && tadayTask->status != TaskData::STATUS_COLLECTED;
}

void GameTaskSystem::AddDaily(int amount) {
    tadayTask->process += amount;
    UpdateDailyTask();
}

// Call this after changing the progress. HasStageLeft is tested before CurTarget, so no target is
// asked for once the stages have run out. A reached task keeps counting and stays reached until it
// is collected.
void GameTaskSystem::UpdateDailyTask() {
    if (!tadayTask || tadayTask->status == TaskData::STATUS_COLLECTED) return;
    if (tadayTask->HasStageLeft() && tadayTask->process >= tadayTask->CurTarget())
        tadayTask->status = TaskData::STATUS_REACHED;
    StoreTodayTask();
    Notifications::Post(this, Notifications::UpdateRedPoint);
}

// The value is the new progress itself, not an amount to add. The status is worked out from it:
// with a target of 10, a value of 12 gives reached and 9 gives in progress. An unknown, collected
// or used-up task is left alone.
void GameTaskSystem::UpdateAchievementTaskProcess(int type, int id, int value) {
    auto it = std::find_if(achievementTasks.begin(), achievementTasks.end(),
                           [&](const TaskData& t) { return t.taskType == type && t.taskID == id; });
    if (it == achievementTasks.end() || it->status == TaskData::STATUS_COLLECTED || !it->HasStageLeft()) return;
    it->process = value;
    it->status = value >= it->CurTarget() ? TaskData::STATUS_REACHED : TaskData::STATUS_IN_PROGRESS;
    it->SaveState();
    Notifications::Post(this, Notifications::UpdateRedPoint);
}

void GameTaskSystem::AddAchievement(TaskType type, int amount) {
    if (const TaskData* task = getAchievementTaskDataByType(T(type)))
        UpdateAchievementTaskProcess(task->taskType, task->taskID, task->process + amount);
}

// Keeps the best value seen, whereas AddAchievement builds a total. Both advance just the first
// configured task of the type.
void GameTaskSystem::RaiseAchievement(TaskType type, int value) {
    if (const TaskData* task = getAchievementTaskDataByType(T(type)))
        UpdateAchievementTaskProcess(task->taskType, task->taskID, std::max(task->process, value));
}

// Two reports of 300 and 200 in endless mode leave the best length at 300 and add 500 to the grand
// total. Repeating a report therefore leaves the best values alone but counts the total twice.
void GameTaskSystem::UpdateTaskSnakeLength(int snakeLenght, int gameKillNum) {
    if (DailyIs(TaskType::SnakeLength)) {
        tadayTask->process = std::max(tadayTask->process, snakeLenght);
        UpdateDailyTask();
    }
    RaiseAchievement(TaskType::SnakeLength, snakeLenght);
    RaiseAchievement(TaskType::KillSnakeCount, gameKillNum);
    const int mode = GameMode();
    if (mode == MODE_ENDLESS) {
        RaiseAchievement(TaskType::EndlessModeSnakeLenght, snakeLenght);
        AddAchievement(TaskType::EndlessModeGrandTotalSnakeLenght, snakeLenght);
    } else if (mode == MODE_TIMELIMIT) {
        RaiseAchievement(TaskType::TimeLimitSnakeLenght, snakeLenght);
        AddAchievement(TaskType::TimeLimitGrandTotalSnakeLenght, snakeLenght);
    }
}

void GameTaskSystem::UpdateTaskKillSnakeInfo(const KillInfo& info, bool isFirstKill) {
    // Streaks of 2..5 count as types 7..10, lives of 3..6 kills as types 11..14.
    const int streakType =
        info.killSerial >= 2 && info.killSerial <= 5 ? T(TaskType::DoubleKill) + info.killSerial - 2 : 0;
    // Six kills in a life give 11 + 6 - 3 = 14. Two or seven give 0, which the checks below treat
    // as no match.
    const int lifeType = info.killNumThisLife >= 3 && info.killNumThisLife <= 6
                             ? T(TaskType::KillingSpree) + info.killNumThisLife - 3
                             : 0;

    if (tadayTask && tadayTask->status != TaskData::STATUS_COLLECTED) {
        const int type = tadayTask->taskType;
        bool counted = false;
        // A daily task has a single type, so one kill adds at most 1 to it even when it is also a
        // first kill and part of a streak.
        if (type == T(TaskType::KillSnakeCount) || (type == T(TaskType::FirstKillCount) && isFirstKill) ||
            (streakType != 0 && type == streakType) || (lifeType != 0 && type == lifeType)) {
            tadayTask->process += 1;
            counted = true;
        }
        if (counted) UpdateDailyTask();
    }

    // The KillSnakeCount achievement is not moved here; UpdateTaskSnakeLength raises it from the
    // game's kill number.
    const int mode = GameMode();
    if (mode == MODE_ENDLESS) AddAchievement(TaskType::EndlessModeGrandTotalSnakeKill, 1);
    if (mode == MODE_TIMELIMIT) AddAchievement(TaskType::TimeLimitGrandTotalSnakeKill, 1);
    if (isFirstKill) AddAchievement(TaskType::FirstKillCount, 1);
    if (streakType != 0) AddAchievement(static_cast<TaskType>(streakType), 1);
    if (lifeType != 0) AddAchievement(static_cast<TaskType>(lifeType), 1);
}

void GameTaskSystem::UpdateTaskViewADTimes() {
    if (DailyIs(TaskType::ViewADTimes)) AddDaily(1);
    AddAchievement(TaskType::ViewADTimes, 1);
}

void GameTaskSystem::UpdateTaskShareTimes() {
    if (DailyIs(TaskType::ViewADTimes)) AddDaily(1);
    AddAchievement(TaskType::ShareTimes, 1);
}

void GameTaskSystem::UpdateTaskUnlockSkin() {
    if (DailyIs(TaskType::UnlockSnakeCount)) AddDaily(1);
    AddAchievement(TaskType::UnlockSnakeCount, 1);
}

void GameTaskSystem::UpdateLevelUpTimes() {
    if (DailyIs(TaskType::UpgradeSkillLevelTimes)) AddDaily(1);
    AddAchievement(TaskType::UpgradeSkillLevelTimes, 1);
}

void GameTaskSystem::UpdateRebornTimes() {
    if (DailyIs(TaskType::RebornTimes)) AddDaily(1);
    AddAchievement(TaskType::RebornTimes, 1);
    const int mode = GameMode();
    if (mode == MODE_ENDLESS) AddAchievement(TaskType::EndlessModeGrandTotalReborn, 1);
    if (mode == MODE_TIMELIMIT) AddAchievement(TaskType::TimeLimitGrandTotalReborn, 1);
}

void GameTaskSystem::UpdateCostGold(int costGold) {
    if (DailyIs(TaskType::CostGoldGrandTotal)) AddDaily(costGold);
    AddAchievement(TaskType::CostGoldGrandTotal, costGold);
    Notifications::Post(this, Notifications::UpdateAllCoins);
}

// --- rewards

void GameTaskSystem::GetTaskReward(TaskData& data, bool requestFromDaily) {
    if (data.status != TaskData::STATUS_REACHED) {
        Debuger::LogWarning(LOG_TAG, "GetTaskReward() {0} has no reached stage to collect", data.toString());
        return;
    }
    // The reward is read before the index moves on, while the task still stands at the reached
    // stage.
    UserManager::Instance().AddCoins(data.GetRewardGold());
    data.curCompletedIndex += 1;
    // Progress carries over between stages. With targets 10 and 20 and progress 25, the first
    // collection leaves the task reached again, and the second closes it. Each call pays one
    // stage.
    if (data.HasStageLeft())
        data.status = data.process < data.CurTarget() ? TaskData::STATUS_IN_PROGRESS : TaskData::STATUS_REACHED;
    else data.status = TaskData::STATUS_COLLECTED;
    data.SaveState();
    Notifications::Post(this, Notifications::UpdateRedPoint);
    Notifications::Post(this, Notifications::UpdateCoins);
    StatisticsManager::CountEvent(requestFromDaily ? StatisticsManager::CompletedDTask
                                                   : StatisticsManager::CompletedATask);
}

void GameTaskSystem::GetDailyTaskReward(TaskData& data) {
    // The argument may be a copy held by the caller, so it is matched by type and id, and the
    // payout works on the list's own element.
    if (!tadayTask || tadayTask->taskType != data.taskType || tadayTask->taskID != data.taskID) return;
    if (tadayTask->status != TaskData::STATUS_REACHED) {
        Debuger::LogWarning(LOG_TAG, "GetDailyTaskReward() {0} has no reached stage to collect", data.toString());
        return;
    }
    const CalendarTime now = Calendar::Now();
    AppPrefs::SetInt(PrefsManager::LastLoginYear, now.year);
    AppPrefs::SetInt(PrefsManager::LastLoginDate, now.DayOfYear());
    GetTaskReward(*tadayTask, true);
    // Closes the daily task after one payout even if stages are left. GetTaskReward may have saved
    // another status, so the task is stored again.
    tadayTask->status = TaskData::STATUS_COLLECTED;
    StoreTodayTask();
    if (&data != tadayTask) data = *tadayTask;
}

// --- queries

bool GameTaskSystem::HasCompletedTask() const {
    if (tadayTask && tadayTask->status == TaskData::STATUS_REACHED) return true;
    return std::any_of(achievementTasks.begin(), achievementTasks.end(),
                       [](const TaskData& t) { return t.status == TaskData::STATUS_REACHED; });
}

std::string GameTaskSystem::CountdownText(double timeCount) {
    // Fractions are cut off and negative times become 0. For example, 3725.9 gives 01:02:05. Hours
    // wrap after a full day, so 90061 gives 01:01:01.
    const long long s = timeCount > 0 ? static_cast<long long>(timeCount) : 0;
    char text[16];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", (s % 86400) / 3600, (s % 3600) / 60, s % 60);
    return text;
}

// The pointer refers into the list and is invalid once LoadAchievementTasks rebuilds it.
TaskData* GameTaskSystem::getAchievementTaskDataByType(int type) {
    for (TaskData& task : achievementTasks)
        if (task.taskType == type) return &task;
    return nullptr;
}

}  // namespace Vermio
