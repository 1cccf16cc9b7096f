/*
 * Each component looks its key up once, in Start(), so a later change of key or language does not
 * reach the object by itself.
 */
#include "services/LocalizationText.h"

#include "Engine/GameObject.h"
#include "Engine/Image.h"
#include "Engine/Resources.h"
#include "Engine/Text.h"
#include "progression/LocalizationManager.h"

namespace Vermio {

void LocalizationText::Start() {
    Engine::Text* text = gameObject()->GetComponent<Engine::Text>();
    if (!text) return;
    text->SetText(LocalizationManager::GetInstance().GetText(key));
}

void LocalizationPic::Start() {
    Engine::Image* image = gameObject()->GetComponent<Engine::Image>();
    if (!image) return;
    const std::string* path = LocalizationManager::GetInstance().GetValue(key);
    // A missing key sets a null sprite, which also removes a picture assigned beforehand.
    image->SetSprite(path ? Engine::Resources::LoadSprite(*path) : static_cast<Engine::Sprite*>(nullptr));
}

}  // namespace Vermio
