/*
 * Registers two factories with the layout system, so that a layout can name these components. Each
 * factory adds its component to the given object and copies the layout props into the component's
 * fields, using the defaults written here for props that are left out.
 */
#include "ui/UIComponents.h"

#include "Engine/Layout.h"
#include "runtime/Debuger.h"
#include "ui/component/ScrollViewContent.h"
#include "ui/component/UIList.h"

namespace Tarn::UI::Framework {

void RegisterUIComponents() {
    Engine::Layout::RegisterComponent(
        "UIList", [](Engine::GameObject* go, const Engine::LayoutProps& p) -> Engine::Component* {
            const std::string direction = p.GetString("direction", "vertical");
            // Checked before AddComponent, so a wrong direction logs an error and leaves the
            // object without a list.
            if (direction != "vertical" && direction != "horizontal") {
                Debuger::LogError(
                    "UIList", "layout: direction must be \"vertical\" or \"horizontal\", not \"" + direction + "\"");
                return nullptr;
            }
            auto* list = go->AddComponent<Component::UIList>();
            list->itemPath = p.GetString("itemPath");
            // Rows go into the first value and columns into the second; with neither prop given, a
            // page is 3 rows by 1 column.
            list->m_pageRect = {static_cast<float>(p.GetInt("rows", 3)), static_cast<float>(p.GetInt("columns", 1))};
            list->m_direction =
                direction == "vertical" ? Component::Direction::Vertical : Component::Direction::Horizontal;
            list->m_bufferSize = p.GetInt("buffer", 1);
            return list;
        });
    Engine::Layout::RegisterComponent("ScrollViewContent",
                                      [](Engine::GameObject* go, const Engine::LayoutProps& p) -> Engine::Component* {
                                          auto* c = go->AddComponent<ScrollViewContent>();
                                          c->cellPath = p.GetString("cellPath");
                                          c->spacing = p.GetFloat("spacing", 8);
                                          return c;
                                      });
}

}  // namespace Tarn::UI::Framework
