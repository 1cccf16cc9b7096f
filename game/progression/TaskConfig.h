// TaskConfig: reads a task configuration (the daily tasks or the achievements), a JSON array of
//   {"taskType": 2, "taskID": 1, "completedConditions": [5, 20, 50], "reward": [100, 300, 800]}
// Numbers are read through their text form as 32-bit integers (a decimal string works too).
// An entry that is not usable (missing or bad fields, no stages, a reward count that differs
// from the stage count, a repeated type and id) is skipped with a log line; the rest load.
#pragma once

#include <string_view>
#include <vector>

#include "progression/TaskData.h"

namespace Vermio {

class TaskConfig {
public:
    static constexpr const char* LOG_TAG = "TaskConfig";
    static constexpr std::size_t MAX_STAGES = 64;

    // The tasks in configuration order, their stored state not loaded. `what` names the
    // configuration in log lines.
    static std::vector<TaskData> Parse(std::string_view json, std::string_view what);
};

}  // namespace Vermio
