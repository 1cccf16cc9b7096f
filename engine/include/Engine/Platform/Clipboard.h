// Clipboard: the system clipboard's text. Uses SDL's clipboard while an SDL video backend
// is running; otherwise (headless runs, tests) an in-process store.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace Engine::Platform {

class IClipboard {
public:
    virtual ~IClipboard() = default;
    virtual bool SetText(std::string_view text) = 0;  // false when the system refused it
    virtual std::string GetText() = 0;                // "" when empty
    virtual bool HasText() = 0;
};

IClipboard& Clipboard();
void SetClipboard(std::unique_ptr<IClipboard> clipboard);  // nullptr restores the default

}  // namespace Engine::Platform
