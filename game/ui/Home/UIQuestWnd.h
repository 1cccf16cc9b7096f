// UIQuestWnd: today's task and the achievements ("Home/quest/UIQuestWnd"). A reached stage
// shows its collect button; once today's reward is collected the daily cell gives way to a
// countdown to midnight, and when the countdown reaches zero while the window is open a new
// daily task is drawn and shown. QuestCell is one row (layout "Home/quest/QuestCell").
#pragma once

#include <memory>
#include <vector>

#include "Engine/Button.h"
#include "Engine/Image.h"
#include "Engine/RectTransform.h"
#include "Engine/Text.h"
#include "progression/TaskData.h"
#include "runtime/NotificationCenter.h"
#include "ui/UIWindow.h"
#include "ui/component/UIComponent.h"
#include "ui/component/UIList.h"

namespace Vermio::UI::Home {

class QuestCell : public Tarn::UI::Component::UIListItem {
public:
    Engine::Text* questDesc = nullptr;
    Engine::Text* status = nullptr;
    Engine::Text* rewardGold = nullptr;
    Engine::Button* getBtn = nullptr;
    Engine::Image* goldIco = nullptr;
    bool isDailyTask = false;
    bool changeForce = false;  // switch to "completed" on the next frame
    TaskData* _data = nullptr;

    void Bind();  // finds the fields below this cell and connects its button
    void Show(TaskData* data);
    void UpdateItem(int index, const std::any& data) override;  // the list's element: a TaskData*
    void OnGetBtn();
    void Update() override;

private:
    bool m_bound = false;
};

class UIQuestWnd : public Tarn::UI::Framework::UIWindow, public NotificationObserver {
public:
    static constexpr const char* LOG_TAG = "UIQuestWnd";

    QuestCell* tadayTaskCell = nullptr;
    Tarn::UI::Component::UIList* scrollviewContent = nullptr;  // the achievements, one cell each
    Engine::Text* timer = nullptr;
    double timeCount = 0;  // seconds to the next day
    bool isOpen = false;
    bool needCount = false;

    void OnOpen(const std::any& arg) override;
    void OnClose(const std::any& arg) override;
    void Update() override;
    void turnDailyTaskOff();
    std::vector<QuestCell*> cells() const;  // the achievement cells made so far, in display order

    const NotificationTable& GetNotificationTable() const override;

protected:
    void OnBind() override;

private:
    void ShowDaily();
    void StartCountdown();
    void ClearCells();
    void OnTurnDailyTaskOff(const Notification&) { turnDailyTaskOff(); }

    std::shared_ptr<std::vector<TaskData*>> m_achievements = std::make_shared<std::vector<TaskData*>>();
    long long m_shownSecond = -1;
};

}  // namespace Vermio::UI::Home
