// UIKillWnd: the streak announcement over the game (opened for every kill with the killer's
// player id): the killer's name, the title of its kills in this life, the multi-kill picture of
// its streak, a burst animation and the clip (played only while game sounds are on). Closes
// after 2.5 s, at once when there is nothing to announce.
#pragma once

#include <cstdint>
#include <string>

#include "Engine/Resources.h"
#include "ui/PVE/KillAnnouncement.h"
#include "ui/UIWindow.h"

namespace Engine {
class Text;
class Image;
class GameObject;
class PartAnimation;
}  // namespace Engine

namespace Vermio::UI::PVE {

class UIKillWnd : public Tarn::UI::Framework::UIWindow {
public:
    static constexpr float CLOSE_SECONDS = 2.5f;
    static constexpr const char* runAnimationName = "animation";

    Engine::Text* nickName = nullptr;
    Engine::Image* title = nullptr;
    Engine::Image* killSerialIg = nullptr;
    Engine::GameObject* killSerialBgIg = nullptr;
    Engine::PartAnimation* skeletonAnimation = nullptr;
    Engine::AsyncLoad req1, req2;
    std::string clip1;
    float closeTime = 0;
    KillAnnouncement shown;  // what this opening announces

    void OnOpen(const std::any& arg) override;
    void Update() override;
    static bool UsesChinesePictures();  // Chinese or Simplified Chinese system language

protected:
    void OnBind() override;

private:
    void PlayClip();
    bool m_clipPending = false;
    int m_framesOpen = 0;
};

}  // namespace Vermio::UI::PVE
