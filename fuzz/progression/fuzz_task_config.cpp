// Task configurations: any text loads without failing, and every loaded task is usable: one
// reward per stage, at least one stage, no repeated type and id; its queries stay in range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string_view>
#include <utility>

#include "FuzzQuiet.h"
#include "progression/TaskConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzQuiet();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<Vermio::TaskData> tasks = Vermio::TaskConfig::Parse(text, "fuzz");
    std::set<std::pair<int, int>> seen;
    for (Vermio::TaskData& task : tasks) {
        if (task.completedConditions.empty() || task.completedConditions.size() != task.taskRewards.size())
            std::abort();
        if (task.completedConditions.size() > Vermio::TaskConfig::MAX_STAGES) std::abort();
        if (!seen.emplace(task.taskType, task.taskID).second) std::abort();
        for (int index : {-1, 0, 1, 1000, static_cast<int>(task.completedConditions.size())}) {
            task.curCompletedIndex = index;
            task.process = task.completedConditions.back();
            (void)task.CurTarget();
            (void)task.GetRewardGold();
            if (task.getProcess() > task.CurTarget()) std::abort();
            task.FixStatus();
            (void)task.IsCompleted();
        }
    }
    return 0;
}
