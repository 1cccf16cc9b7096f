// The UI framework's demonstration page (layout "Demo/UIDemoPage", vermio --ui-demo): the kit's
// pieces, buttons that open message boxes with one, two or three buttons, and a ranking of 30
// rows in a recycling list (rows "Demo/UIRankItem").
#pragma once

#include <any>
#include <string>

#include "Engine/Image.h"
#include "Engine/Text.h"
#include "ui/UIPage.h"
#include "ui/component/UIList.h"

namespace Vermio::UI::Demo {

struct RankRow {
    std::string name;
    int length = 0;
};

// One row of the ranking: a medal for the first three, else the rank.
class UIDemoRankItem : public Tarn::UI::Component::UIListItem {
public:
    void UpdateItem(int index, const std::any& data) override;

private:
    void Bind();
    bool m_bound = false;
    Engine::Image *m_back = nullptr, *m_medal = nullptr;
    Engine::Text *m_rank = nullptr, *m_name = nullptr, *m_length = nullptr;
};

class UIDemoPage : public Tarn::UI::Framework::UIPage {
public:
    static void Register();  // the layout types of the page and its rows

protected:
    void OnBind() override;
    void OnOpen(const std::any& arg) override;
    void OnHandler(const std::string& handler, const std::string& argument, const std::any& value) override;

private:
    Tarn::UI::Component::UIList* m_list = nullptr;
};

}  // namespace Vermio::UI::Demo
