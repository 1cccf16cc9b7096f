// snakeUI: the skin preview of the skin chooser - a head image and BODYNUM body images showing
// one skin's pictures ("snake/Textures/<skin>/<base>t" for the head, "<base>0<n>" for body
// picture n). MakeTemplate builds one as screen elements: the body curving gently behind the
// head.
#pragma once

#include <array>
#include <string>

#include "Engine/Component.h"

namespace Engine {
class GameObject;
class Image;
}  // namespace Engine

namespace Vermio::Game::View {

class snakeUI : public Engine::Component {
public:
    static constexpr int BODYNUM = 12;

    Engine::Image* head = nullptr;
    std::array<Engine::Image*, BODYNUM> body{};
    int m_skinId = 0;
    int m_circleNum = 12;
    std::string m_picBase = "body";
    int m_noteRate = 3;

    // Body image i (from 1) shows only when i is a multiple of noteRate, with suffix "0" and a
    // counter from 1 that wraps after circleNum; the head gets "t".
    void create(int skinId, int circleNum, int noteRate, const std::string& picBase);
    // All 12 body images with suffix "0" + baseIndex.
    void create(int skinId, const std::string& picBase, int baseIndex);
    // All 12 body images with the suffix index running 1,1,1,2,2,2,1,1,1,2,2,2.
    void create(int skinId, const std::string& picBase);

    // A preview widget under `parent` (screen elements of `size` canvas units per picture).
    static snakeUI* MakeTemplate(Engine::GameObject* parent, float size = 56);

private:
    void Show(Engine::Image* image, const std::string& suffix);
};

}  // namespace Vermio::Game::View
