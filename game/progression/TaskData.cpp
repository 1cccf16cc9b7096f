/*
 * Computes what a staged task shows and pays from its progress and stage index, and moves its
 * three changing numbers to and from the preferences. Target and reward use the same clamped
 * lookup, so they stay on the last stage once every stage is done.
 */
#include "progression/TaskData.h"

#include "progression/AppPrefs.h"
#include "progression/LocalizationManager.h"
#include "runtime/Debuger.h"

namespace Vermio {
namespace {
// For the values 5, 20, 50, index 1 gives 20 and index 3 gives 50; a negative index reads the
// first value and an empty list gives 0.
int AtStageOrLast(const std::vector<int>& values, int index) {
    if (values.empty()) return 0;
    if (index < 0) index = 0;
    const auto last = static_cast<int>(values.size()) - 1;
    return values[static_cast<std::size_t>(index > last ? last : index)];
}
}  // namespace

int TaskData::CurTarget() const { return AtStageOrLast(completedConditions, curCompletedIndex); }

int TaskData::GetRewardGold() const { return AtStageOrLast(taskRewards, curCompletedIndex); }

int TaskData::getProcess() const {
    const int target = CurTarget();
    return process > target ? target : process;
}

bool TaskData::IsCompleted() const { return !HasStageLeft() || status == STATUS_COLLECTED; }

void TaskData::FixStatus() {
    // CurTarget still returns the last target after the final stage, so without HasStageLeft a
    // finished task would turn to reached again.
    if (process >= CurTarget() && HasStageLeft()) status = STATUS_REACHED;
    if (process < CurTarget() && taskID >= 20) status = STATUS_IN_PROGRESS;
}

std::string TaskData::GetTaskDesc() const {
    const std::string* text = LocalizationManager::GetInstance().GetValue("taskType" + std::to_string(taskType));
    const std::string format = (text ? *text : std::string()) + "({1}/{2})";
    const std::string target = std::to_string(CurTarget());
    // The target is passed twice: {0} is for the localized text, {1} and {2} for the counter, as
    // in "(3/5)".
    return Tarn::Debuger::Format(format, {target, std::to_string(getProcess()), target});
}

std::string TaskData::toString() const {
    return "[taskType : " + std::to_string(taskType) + ",taskId : " + std::to_string(taskID) + "]";
}

// The separator keeps keys apart: type 1 with id 11 and type 11 with id 1 would otherwise both
// give "111".
std::string TaskData::KeySuffix() const { return std::to_string(taskType) + "_" + std::to_string(taskID); }

void TaskData::LoadState() {
    const std::string suffix = KeySuffix();
    process = AppPrefs::GetInt("TaskData_Process_" + suffix);
    curCompletedIndex = AppPrefs::GetInt("TaskData_CurCompletedIndex_" + suffix);
    status = AppPrefs::GetInt("TaskData_Status_" + suffix);
}

void TaskData::SaveState() const {
    const std::string suffix = KeySuffix();
    AppPrefs::SetInt("TaskData_Process_" + suffix, process);
    AppPrefs::SetInt("TaskData_CurCompletedIndex_" + suffix, curCompletedIndex);
    AppPrefs::SetInt("TaskData_Status_" + suffix, status);
}

}  // namespace Vermio
