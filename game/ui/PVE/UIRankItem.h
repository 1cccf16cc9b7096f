// UIRankItem: one row of the in-game ranking: medal (ranks 1 to 3) or number, name and length,
// green for the user's snake and white for the others.
#pragma once

#include <string_view>

#include "Engine/Component.h"

namespace Engine {
class Text;
class Image;
}  // namespace Engine

namespace Vermio::UI::PVE {

class UIRankItem : public Engine::Component {
public:
    static constexpr const char* MEDAL_PATH = "ui/Textures/PVE/tcs_fj_pm0";

    Engine::Text* num = nullptr;
    Engine::Text* nickName = nullptr;
    Engine::Text* length = nullptr;
    Engine::Image* numbg = nullptr;

    void Start() override;
    void setRankNum(int n);  // the medal of rank n
    void showInfo(int rank, std::string_view name, int snakeLength, bool highlight);
    void hideBg();
    int shownRank() const { return m_rank; }

private:
    void Find();
    int m_rank = 0;
    int m_highlight = -1;
};

}  // namespace Vermio::UI::PVE
