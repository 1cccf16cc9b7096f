/*
 * Runs the quest window and its rows. Opening shows the daily task in its own cell and hands the
 * achievements to the list as pointers, which each row turns into texts and a button. Collecting
 * the daily reward posts a notification that the window observes; it then hides the cell and
 * starts the countdown that Update runs. At zero the task system is asked for a new daily task,
 * and the count starts over if it has none.
 */
#include "ui/Home/UIQuestWnd.h"

#include <cmath>

#include "Engine/GameObject.h"
#include "Engine/Layout.h"
#include "Engine/Resources.h"
#include "Engine/Time.h"
#include "progression/Calendar.h"
#include "progression/GameTaskSystem.h"
#include "progression/Notifications.h"
#include "runtime/Debuger.h"
#include "ui/Home/HomeUi.h"

namespace Vermio::UI::Home {

// --- cell

void QuestCell::Bind() {
    // Show calls this each time, so the guard matters: a second pass would add another click
    // listener, and one press would then try to collect twice.
    if (m_bound) return;
    m_bound = true;
    questDesc = Engine::FindBound<Engine::Text>(gameObject(), "questDesc");
    status = Engine::FindBound<Engine::Text>(gameObject(), "status");
    rewardGold = Engine::FindBound<Engine::Text>(gameObject(), "rewardGold");
    getBtn = Engine::FindBound<Engine::Button>(gameObject(), "getBtn");
    goldIco = Engine::FindBound<Engine::Image>(gameObject(), "goldIco");
    if (getBtn) getBtn->onClick.Add([this] { OnGetBtn(); });
}

// Puts a task into the row: a reached stage shows the button, any other status the text in its
// place. With null data the old texts stay, but _data is cleared, so OnGetBtn does nothing.
void QuestCell::Show(TaskData* data) {
    Bind();
    _data = data;
    if (!data) return;
    const bool reached = data->status == TaskData::STATUS_REACHED;
    Home::Show(getBtn, reached);
    Home::Show(status, !reached);
    Home::Show(rewardGold, true);
    Home::Show(goldIco, true);
    SetText(status, Loc("inProgress"));
    // The row starts with the in-progress text and its reward even when collected; Update then
    // switches it to completed and hides the gold. Assigning the flag here also cancels a pending
    // switch when the cell is reused for another task.
    changeForce = data->status == TaskData::STATUS_COLLECTED;
    SetText(questDesc, data->GetTaskDesc());
    SetText(rewardGold, std::to_string(data->GetRewardGold()));
}

// Only an element stored as exactly TaskData* is shown; any other type makes the cast return null
// and leaves the row as it was.
void QuestCell::UpdateItem(int, const std::any& data) {
    if (const auto* task = std::any_cast<TaskData*>(&data)) Show(*task);
}

void QuestCell::Update() {
    if (!changeForce) return;
    changeForce = false;
    SetText(status, Loc("completed"));
    Home::Show(rewardGold, false);
    Home::Show(goldIco, false);
}

void QuestCell::OnGetBtn() {
    GameTaskSystem* tasks = GameTaskSystem::instance;
    if (!tasks || !_data) return;
    if (!isDailyTask) {
        tasks->GetTaskReward(*_data, false);
        // The same task is shown again because collecting may have changed its status.
        Show(_data);
        return;
    }
    tasks->GetDailyTaskReward(*_data);
    // A daily task still in progress posts nothing. Otherwise UIQuestWnd answers by hiding this
    // cell and counting down.
    if (_data->status != TaskData::STATUS_IN_PROGRESS) Notifications::Post(this, Notifications::TurnDailyTaskOff);
}

// --- window

const NotificationTable& UIQuestWnd::GetNotificationTable() const {
    static const NotificationTable table =
        NotificationTable().Add(Notifications::TurnDailyTaskOff, &UIQuestWnd::OnTurnDailyTaskOff);
    return table;
}

void UIQuestWnd::OnBind() {
    UIWindow::OnBind();
    if (auto* t = FindField<Engine::Transform>("tadayTaskCell")) {
        tadayTaskCell = t->gameObject()->GetComponent<QuestCell>();
        // The layout may lack the component, so the cell is looked up by its transform and the
        // component added if needed.
        if (!tadayTaskCell) tadayTaskCell = t->gameObject()->AddComponent<QuestCell>();
        // This flag sends the button down the daily branch of OnGetBtn; list rows keep the default
        // false.
        tadayTaskCell->isDailyTask = true;
        tadayTaskCell->Bind();
    }
    scrollviewContent = FindField<Tarn::UI::Component::UIList>("scrollviewContent");
    timer = FindField<Engine::Text>("timer");
    NotificationCenter::AddObserver(this, Notifications::TurnDailyTaskOff);
}

void UIQuestWnd::OnOpen(const std::any& arg) {
    UIWindow::OnOpen(arg);
    isOpen = true;
    ShowDaily();
    ClearCells();
    GameTaskSystem* tasks = GameTaskSystem::instance;
    if (!tasks || !scrollviewContent) return;
    // A new vector each time: the list re-binds every cell to it.
    m_achievements = std::make_shared<std::vector<TaskData*>>();
    for (TaskData& task : tasks->GetAchievementTasks()) m_achievements->push_back(&task);
    scrollviewContent->SetData(m_achievements);
}

std::vector<QuestCell*> UIQuestWnd::cells() const {
    std::vector<QuestCell*> out;
    if (!scrollviewContent) return out;
    // Inactive items are left out, so the result holds just the rows that are switched on.
    for (Engine::RectTransform* item : scrollviewContent->items())
        if (auto* cell = item->GetComponent<QuestCell>(); cell && item->gameObject()->activeSelf()) out.push_back(cell);
    return out;
}

// Chooses between three states: a collected task hides the cell and starts the countdown, an open
// or reached one shows the cell without the timer, and no task hides both.
void UIQuestWnd::ShowDaily() {
    GameTaskSystem* tasks = GameTaskSystem::instance;
    TaskData* today = tasks ? tasks->GetTadayTask() : nullptr;
    if (tadayTaskCell) tadayTaskCell->Show(today);
    if (today && today->status == TaskData::STATUS_COLLECTED) {
        Show(tadayTaskCell, false);
        StartCountdown();
    } else {
        Show(tadayTaskCell, today != nullptr);
        Show(timer, false);
        needCount = false;
    }
}

void UIQuestWnd::StartCountdown() {
    Show(timer, true);
    timeCount = static_cast<double>(Calendar::SecondsUntilNextDay());
    needCount = true;
    // No remaining time above zero truncates to -1, so the next Update is sure to write the timer
    // text.
    m_shownSecond = -1;
}

void UIQuestWnd::turnDailyTaskOff() {
    Show(tadayTaskCell, false);
    StartCountdown();
}

void UIQuestWnd::Update() {
    if (!needCount || !isOpen) return;
    // Unscaled time keeps the countdown running at real speed even if the game's time scale is
    // changed or zero.
    timeCount -= Engine::Time::unscaledDeltaTime();
    if (timeCount <= 0) {
        // Midnight: today's task is replaced (the collected one was collected yesterday now).
        GameTaskSystem* tasks = GameTaskSystem::instance;
        if (tasks && tasks->RenewDailyTask()) {
            Tarn::Debuger::Log(LOG_TAG, "a new daily task at midnight: " + tasks->GetTadayTask()->toString());
            ShowDaily();
            if (tadayTaskCell) Show(tadayTaskCell, true);
            return;
        }
        StartCountdown();  // the clock disagrees (set back, or not yet midnight): count again
        return;
    }
    // The text is rewritten once per whole second, not per frame: 59.98 and 59.02 both give 59 and
    // the second is skipped, while 58.99 gives 58 and updates the label.
    const long long second = static_cast<long long>(timeCount);
    if (second == m_shownSecond) return;
    m_shownSecond = second;
    Tarn::Debuger::Log("timeCount " + std::to_string(second));
    SetText(timer, Loc("refreshtask", {GameTaskSystem::CountdownText(timeCount)}));
}

void UIQuestWnd::ClearCells() {
    if (scrollviewContent) scrollviewContent->Clear();
}

void UIQuestWnd::OnClose(const std::any& arg) {
    UIWindow::OnClose(arg);
    isOpen = false;
    // Update stops counting here; the next opening decides through ShowDaily whether to count
    // again and takes a fresh time from the calendar.
    needCount = false;
    ClearCells();
}

}  // namespace Vermio::UI::Home
