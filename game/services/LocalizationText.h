// LocalizationText / LocalizationPic: fill the text or the image of their object from a
// language-table key when they start. A picture key's text is a picture path, so a picture can
// differ by language. A missing key leaves an empty text or no picture.
#pragma once

#include <string>

#include "Engine/Component.h"

namespace Vermio {

class LocalizationText : public Engine::Component {
public:
    std::string key = " ";
    void Start() override;
};

class LocalizationPic : public Engine::Component {
public:
    std::string key = " ";
    void Start() override;
};

}  // namespace Vermio
