// GameTaskSystem: today's daily task and the achievements, advanced by game events and paid
// out in coins when the player collects a reached stage. One component in the main scene
// (a second one throws). The lists are rebuilt from the two configurations and the stored
// state at every start; every change is stored at once.
//
// The daily task is drawn from the nine daily types when none is stored, and on the first start
// on a day after its reward was collected; a task never collected is kept, on any day. A draw
// starts the task afresh (progress, stage and status 0).
// Depends on: the preferences (task state, coins via UserManager), localization (descriptions),
// the calendar (days), the notification poster and the analytics service.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Engine/Component.h"
#include "progression/TaskData.h"
#include "progression/TaskType.h"

namespace Vermio {

class GameTaskSystem : public Engine::Component {
public:
    static constexpr const char* LOG_TAG = "GameTaskSystem";
    static constexpr const char* DAILY_CONFIG_PATH = "config/DailyTask.json";
    static constexpr const char* ACHIEVEMENT_CONFIG_PATH = "config/AchievementTask.json";
    static constexpr const char* KEY_TASK_TYPE = "TaskData_TaskType";
    static constexpr const char* KEY_TASK_ID = "TaskData_TaskId";

    // Game modes as the arena numbers them; NO_GAME when no arena runs.
    static constexpr int NO_GAME = -1;
    static constexpr int MODE_ENDLESS = 0;
    static constexpr int MODE_TIMELIMIT = 1;

    static inline GameTaskSystem* instance = nullptr;

    std::vector<TaskData> dailyTasks;        // configuration order
    std::vector<TaskData> achievementTasks;  // configuration order
    TaskData* tadayTask = nullptr;           // an element of dailyTasks, or none without a daily configuration
    bool _needUpdateDailyTask = false;       // today's task was drawn at this start
    std::string dailyTaskcfg;                // configuration texts; read from the assets when empty
    std::string achievementTaskcfg;

    GameTaskSystem();
    ~GameTaskSystem() override;

    void Start() override;
    void TaskInit();  // the start-up loading, again
    // Draws today's task when the stored one was collected on an earlier day (the quest window
    // calls it when its countdown reaches the next day). True when a task was drawn.
    bool RenewDailyTask();

    // --- events
    struct KillInfo {
        int killSerial = 0;       // the killer's streak after this kill
        int killNumThisLife = 0;  // the killer's kills in this life after this kill
    };
    void UpdateTaskSnakeLength(int snakeLenght, int gameKillNum);
    template <typename PlayerDataT>
    requires requires(const PlayerDataT& p) { p.killNum; }
    void UpdateTaskSnakeLength(int snakeLenght, const PlayerDataT& data) {
        UpdateTaskSnakeLength(snakeLenght, static_cast<int>(data.killNum));
    }
    void UpdateTaskKillSnakeInfo(const KillInfo& info, bool isFirstKill);
    template <typename PlayerDataT>
    requires requires(const PlayerDataT& p) {
        p.killSerial;
        p.killNumThisLife;
    }
    void UpdateTaskKillSnakeInfo(const PlayerDataT& playData, bool isFirstKill) {
        UpdateTaskKillSnakeInfo(
            KillInfo{static_cast<int>(playData.killSerial), static_cast<int>(playData.killNumThisLife)}, isFirstKill);
    }
    void UpdateTaskViewADTimes();
    void UpdateTaskShareTimes();
    void UpdateTaskUnlockSkin();
    void UpdateLevelUpTimes();
    void UpdateRebornTimes();
    void UpdateCostGold(int costGold);

    // --- rewards (only a reached stage pays)
    void GetTaskReward(TaskData& data, bool requestFromDaily);
    void GetDailyTaskReward(TaskData& data);

    // --- queries
    bool HasCompletedTask() const;  // a reached, uncollected stage anywhere
    TaskData* GetTadayTask() { return tadayTask; }
    std::vector<TaskData>& GetAchievementTasks() { return achievementTasks; }
    TaskData* getAchievementTaskDataByType(int type);  // the first of that type, or none

    // The quest window's countdown to the next day as HH:MM:SS (for "refreshtask"); a countdown
    // that has run out shows 00:00:00.
    static std::string CountdownText(double timeCount);

    // --- seams
    using ModeSource = std::function<int()>;  // the running arena's mode, or NO_GAME
    static void SetGameModeSource(ModeSource source);
    using DrawSource = std::function<int(int count)>;  // an index in [0, count)
    void SetDrawSource(DrawSource source) { m_draw = std::move(source); }

private:
    void LoadDailyTasks();
    void LoadAchievementTasks();
    void DrawDailyTask();
    bool CollectedBeforeToday() const;
    void StoreTodayTask();
    void UpdateDailyTask();
    bool DailyIs(TaskType type) const;
    void AddDaily(int amount);
    void UpdateAchievementTaskProcess(int type, int id, int value);
    void AddAchievement(TaskType type, int amount);
    void RaiseAchievement(TaskType type, int value);
    static int GameMode();
    std::string LoadConfig(const std::string& text, const char* path);

    DrawSource m_draw;
};

}  // namespace Vermio
