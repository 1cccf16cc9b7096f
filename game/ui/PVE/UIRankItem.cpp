/*
 * Fills one ranking row and remembers the rank and highlight last shown, so that colours and the
 * rank text are touched only when they change. The public methods may be called before Start has
 * run, so those that need the children call Find first.
 */
#include "ui/PVE/UIRankItem.h"

#include <string>

#include "Engine/GameObject.h"
#include "Engine/Image.h"
#include "Engine/Resources.h"
#include "Engine/Text.h"
#include "Engine/Transform.h"
#include "ui/PVE/PVEText.h"

namespace Vermio::UI::PVE {

namespace {
template <typename T>
T* Child(Engine::GameObject* go, std::string_view name) {
    Engine::Transform* t = go->transform()->Find(name);
    return t ? t->gameObject()->GetComponent<T>() : nullptr;
}
}  // namespace

// Looks up only what is still null, so repeated calls are cheap once all the children are found.
void UIRankItem::Find() {
    if (!num) num = Child<Engine::Text>(gameObject(), "num");
    if (!nickName) nickName = Child<Engine::Text>(gameObject(), "nickName");
    if (!length) length = Child<Engine::Text>(gameObject(), "length");
    if (!numbg) numbg = Child<Engine::Image>(gameObject(), "numbg");
}

void UIRankItem::Start() {
    Find();
    if (numbg && !numbg->sprite()) numbg->SetEnabled(false);
}

void UIRankItem::setRankNum(int n) {
    Find();
    if (!numbg) return;
    // The rank is appended to the path, so 1 loads "ui/Textures/PVE/tcs_fj_pm01".
    numbg->SetSprite(Engine::Resources::LoadSprite(std::string(MEDAL_PATH) + std::to_string(n)));
}

void UIRankItem::showInfo(int rank, std::string_view name, int snakeLength, bool highlight) {
    Find();
    if (numbg) numbg->SetEnabled(rank <= 3 && numbg->sprite() != nullptr);
    // m_highlight starts at -1, which counts as not highlighted, so colours are first written when
    // a highlight arrives.
    if (highlight != (m_highlight == 1)) {
        m_highlight = highlight ? 1 : 0;
        const Engine::Color c = highlight ? Engine::Color{0, 1, 0, 1} : Engine::Color::white();
        for (Engine::Text* t : {num, nickName, length})
            if (t) t->color = c;
    }
    // m_rank starts at 0, so the first real rank always writes its text.
    if (rank != m_rank) {
        m_rank = rank;
        if (rank >= 4) {
            SetNumber(num, rank);
        } else {
            SetTextIfChanged(num, "");  // the medal alone
        }
    }
    SetTextIfChanged(nickName, name);
    SetNumber(length, snakeLength);
}

void UIRankItem::hideBg() {
    if (numbg) numbg->SetEnabled(false);
}

}  // namespace Vermio::UI::PVE
