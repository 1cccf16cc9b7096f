/*
 * Turns task configuration text into TaskData records, one array entry at a time. Values pass
 * through ToInt32, directly for the type and id and by way of ToIntList for the two stage lists,
 * and an entry that fails a check is logged and passed over. Text that is not a JSON array gives
 * an empty result. Progress, status and stage index keep their defaults here; TaskData::LoadState
 * fills them.
 */
#include "progression/TaskConfig.h"

#include <charconv>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "runtime/Debuger.h"

using nlohmann::json;
using Tarn::Debuger;

namespace Vermio {
namespace {

// A JSON number or decimal string holding a 32-bit integer; anything else is none.
std::optional<int> ToInt32(const json& value) {
    std::string text;
    // Going through text leaves the range check to from_chars: 3000000000 is reported as out of
    // range instead of wrapping to a negative number.
    if (value.is_number_integer()) text = value.dump();
    else if (value.is_string()) text = value.get_ref<const std::string&>();
    else return std::nullopt;
    int result = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    // from_chars accepts a minus sign but no plus sign, so a leading plus is stepped over first.
    if (begin != end && *begin == '+') ++begin;
    const auto [stop, error] = std::from_chars(begin, end, result);
    // The whole text must be used up: "12a" stops at the "a" and "5.0" at the point, and both give
    // none.
    if (error != std::errc() || stop != end || begin == end) return std::nullopt;
    return result;
}

bool ToIntList(const json& value, std::vector<int>& out) {
    if (!value.is_array() || value.empty() || value.size() > TaskConfig::MAX_STAGES) return false;
    out.clear();
    for (const json& item : value) {
        const auto number = ToInt32(item);
        if (!number) return false;
        out.push_back(*number);
    }
    return true;
}

}  // namespace

std::vector<TaskData> TaskConfig::Parse(std::string_view text, std::string_view what) {
    std::vector<TaskData> tasks;
    std::set<std::pair<int, int>> seen;
    // With exceptions off, malformed text comes back as a discarded value, which the next test
    // catches.
    const json root = json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded() || !root.is_array()) {
        Debuger::LogError(LOG_TAG, "Parse() {0}: not a JSON array of tasks", what);
        return tasks;
    }
    for (std::size_t i = 0; i < root.size(); ++i) {
        const json& entry = root[i];
        TaskData task;
        std::optional<int> type, id;
        if (entry.is_object()) {
            if (const auto it = entry.find("taskType"); it != entry.end()) type = ToInt32(*it);
            if (const auto it = entry.find("taskID"); it != entry.end()) id = ToInt32(*it);
        }
        const auto conditions = entry.is_object() ? entry.find("completedConditions") : entry.end();
        const auto rewards = entry.is_object() ? entry.find("reward") : entry.end();
        if (!type || !id || conditions == entry.end() || rewards == entry.end() ||
            !ToIntList(*conditions, task.completedConditions) || !ToIntList(*rewards, task.taskRewards)) {
            Debuger::LogError(LOG_TAG,
                              "Parse() {0}: entry {1} is not a task (taskType, taskID, "
                              "completedConditions and reward must be integers), skipped",
                              what, i);
            continue;
        }
        if (task.completedConditions.size() != task.taskRewards.size()) {
            Debuger::LogError(LOG_TAG, "Parse() {0}: entry {1} has {2} stages but {3} rewards, skipped", what, i,
                              task.completedConditions.size(), task.taskRewards.size());
            continue;
        }
        task.taskType = *type;
        task.taskID = *id;
        // The pair is recorded only after the other checks have passed, so a broken entry does not
        // block a later good one with the same type and id.
        if (!seen.emplace(*type, *id).second) {
            Debuger::LogError(LOG_TAG, "Parse() {0}: entry {1} repeats {2}, skipped", what, i, task.toString());
            continue;
        }
        tasks.push_back(std::move(task));
    }
    return tasks;
}

}  // namespace Vermio
