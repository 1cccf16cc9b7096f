// TaskData: one daily task or achievement, a staged counter. Stage k is reached when process
// reaches completedConditions[k]; collecting it pays taskRewards[k] coins and moves to stage
// k + 1. status: 0 in progress, 1 the current stage is reached, 2 collected for good.
// Its state lives in the preferences under "TaskData_Process_", "TaskData_CurCompletedIndex_"
// and "TaskData_Status_" followed by type + "_" + id.
#pragma once

#include <string>
#include <vector>

namespace Vermio {

struct TaskData {
    static constexpr int STATUS_IN_PROGRESS = 0;
    static constexpr int STATUS_REACHED = 1;
    static constexpr int STATUS_COLLECTED = 2;

    int taskType = 0;
    int taskID = 0;
    int process = 0;
    int status = STATUS_IN_PROGRESS;
    int curCompletedIndex = 0;
    std::vector<int> completedConditions;  // stage targets, in stage order
    std::vector<int> taskRewards;          // stage rewards in coins, in stage order

    int CurTarget() const;      // the current stage's target (the last stage's past the end)
    int GetRewardGold() const;  // the current stage's reward (the last stage's past the end)
    int getProcess() const;     // process, capped at CurTarget()
    bool HasStageLeft() const { return curCompletedIndex < static_cast<int>(completedConditions.size()); }
    bool IsCompleted() const;         // every stage done, or collected for good
    void FixStatus();                 // repairs a stored status against the progress
    std::string GetTaskDesc() const;  // localized "taskType<n>" + "({1}/{2})", formatted
    std::string toString() const;     // "[taskType : 2,taskId : 1]"

    // --- stored state
    std::string KeySuffix() const;  // type + "_" + id
    void LoadState();
    void SaveState() const;
};

}  // namespace Vermio
