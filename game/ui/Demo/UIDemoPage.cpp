/*
 * Feeds a list with made-up ranking rows and opens sample message boxes on request. The page
 * builds the rows each time it opens and gives them to the list, whose items draw one RankRow
 * each. A handler argument picks the box, and the answer goes to the log.
 */
#include "ui/Demo/UIDemoPage.h"

#include <memory>
#include <vector>

#include "Engine/Layout.h"
#include "Engine/Log.h"
#include "Engine/Resources.h"
#include "ui/Common/UIMsgBox.h"
#include "ui/UIAPI.h"

namespace Vermio::UI::Demo {

// A row object can be given another index later, so each call sets the medal, rank, texts and
// background afresh. Data that is not a RankRow leaves the row as it was.
void UIDemoRankItem::UpdateItem(int index, const std::any& data) {
    Bind();
    const auto* row = std::any_cast<RankRow>(&data);
    if (!row) return;
    static const char* const kMedals[] = {"kit/medal_gold", "kit/medal_silver", "kit/medal_bronze"};
    if (m_medal) {
        m_medal->gameObject()->SetActive(index < 3);
        if (index < 3) m_medal->SetSprite(Engine::Resources::LoadSprite(kMedals[index]));
    }
    if (m_rank) m_rank->SetText(index < 3 ? "" : std::to_string(index + 1));
    if (m_name) m_name->SetText(row->name);
    if (m_length) m_length->SetText("length " + std::to_string(row->length));
    // Index 6, the seventh row, is drawn as the selected one.
    if (m_back) m_back->SetSprite(Engine::Resources::LoadSprite(index == 6 ? "kit/row_selected" : "kit/row"));
}

// Looks the children up once, on the first UpdateItem; one that is not found stays null and is
// skipped there.
void UIDemoRankItem::Bind() {
    if (m_bound) return;
    m_bound = true;
    m_back = Engine::FindBound<Engine::Image>(gameObject(), "imgBack");
    m_medal = Engine::FindBound<Engine::Image>(gameObject(), "imgMedal");
    m_rank = Engine::FindBound<Engine::Text>(gameObject(), "txtRank");
    m_name = Engine::FindBound<Engine::Text>(gameObject(), "txtName");
    m_length = Engine::FindBound<Engine::Text>(gameObject(), "txtLength");
}

void UIDemoPage::Register() {
    Engine::Layout::RegisterComponent<UIDemoPage>("UIDemoPage");
    Engine::Layout::RegisterComponent<UIDemoRankItem>("UIDemoRankItem");
}

void UIDemoPage::OnBind() {
    UIPage::OnBind();
    m_list = FindField<Tarn::UI::Component::UIList>("list");
}

void UIDemoPage::OnOpen(const std::any& arg) {
    UIPage::OnOpen(arg);
    static const char* const kNames[] = {"Viper", "小青龙", "งูเขียว", "ニョロ", "Slinky",
                                         "金蛇",  "Boa",    "ไผ่",    "Mamba",  "ヘビ子"};
    auto rows = std::make_shared<std::vector<RankRow>>();
    // Lengths fall by 131 a row, so the rows are already in rank order: i = 13 gives "ニョロ 2" with
    // 2497, and the last row has 401.
    for (int i = 0; i < 30; ++i)
        rows->push_back({std::string(kNames[i % 10]) + " " + std::to_string(i / 10 + 1), 4200 - i * 131});
    if (m_list) m_list->SetData(rows);
}

void UIDemoPage::OnHandler(const std::string& handler, const std::string& argument, const std::any& value) {
    if (handler != "OnShowBox") return UIPage::OnHandler(handler, argument, value);
    // Captures nothing, so it does not depend on the page still being there when the answer comes.
    const auto answered = [](const std::any& a) {
        Engine::Log::Info("UIDemo: answer " + std::to_string(Common::UIMsgBox::ButtonIndex(a)));
    };
    if (argument == "1") {
        UIAPI::ShowMsgBox("提示", "该功能正在开发中，敬请期待", "确定", answered);
    } else if (argument == "2") {
        UIAPI::ShowMsgBox("暂停", "是否退出这一局游戏？", "确定退出|继续游戏", answered);
    } else {
        UIAPI::ShowMsgBox("Choose a mode", "Endless play with three rebirths, or a 300-second race with one.",
                          "Endless|Timed|Later", answered);
    }
}

}  // namespace Vermio::UI::Demo
