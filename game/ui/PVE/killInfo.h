// killInfo: the HUD's two-line kill feed. Each kill queues the killer's and the killed snake's
// names; once per rendered frame a free line takes the next kill ("showit") and pushes the other
// line up ("moveup"); a line leaves ("disappear") after STAYTIME seconds. At most two kills show.
#pragma once

#include <deque>
#include <string>
#include <string_view>

#include "Engine/Component.h"

namespace Engine {
class Text;
class PartAnimation;
class GameObject;
}  // namespace Engine

namespace Vermio::UI::PVE {

class killInfo : public Engine::Component {  // NOLINT(readability-identifier-naming): the name the design gives it
public:
    static constexpr float STAYTIME = 2.0f;

    Engine::GameObject* one = nullptr;
    Engine::GameObject* two = nullptr;
    Engine::Text* killNameOne = nullptr;
    Engine::Text* beKillNameOne = nullptr;
    Engine::Text* killNameTwo = nullptr;
    Engine::Text* beKillNameTwo = nullptr;
    std::deque<std::string> infolist;
    bool oneIsBusy = false, twoIsBusy = false;
    float oneStayTime = 0, twoStayTime = 0;

    void Start() override;
    void Update() override;
    void showInfo(std::string_view killer, std::string_view killed);
    void Clear();  // no lines, nothing queued (a new game)
    // The clip a line played last ("showit", "moveup", "disappear"; "" when none).
    const std::string& LastClip(int line) const;

private:
    void Play(int line, const char* clip);
    void Find();  // the layout builds the lines after the component
    bool m_found = false;
    Engine::PartAnimation* m_animOne = nullptr;
    Engine::PartAnimation* m_animTwo = nullptr;
};

}  // namespace Vermio::UI::PVE
