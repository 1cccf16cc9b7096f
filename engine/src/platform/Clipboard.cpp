/*
 * Keeps copied text in the process and mirrors it to the system clipboard when SDL's video
 * subsystem is running. Reading prefers the system's text, which another program may have
 * replaced, and falls back to the local copy.
 */
#include <SDL.h>

#include <mutex>
#include <string>

#include "Engine/Log.h"
#include "platform/Desktop.h"

namespace Engine::Platform {
namespace {

class DesktopClipboard final : public IClipboard {
public:
    bool SetText(std::string_view text) override {
        std::lock_guard lock(m_mutex);
        m_local.assign(text);
        // Passing m_local and not text matters: SDL needs a terminating null, which a string_view
        // does not promise.
        if (SystemClipboard() && SDL_SetClipboardText(m_local.c_str()) != 0)
            Log::Warning(std::string("Clipboard: the system clipboard refused the text: ") + SDL_GetError());
        return true;  // the in-process copy always holds it
    }

    std::string GetText() override {
        std::lock_guard lock(m_mutex);
        if (SystemClipboard() && SDL_HasClipboardText()) {
            char* text = SDL_GetClipboardText();
            std::string out = text ? text : "";
            SDL_free(text);
            return out;
        }
        return m_local;
    }

    // GetText takes the mutex, which is not recursive, so it must not be held here.
    bool HasText() override { return !GetText().empty(); }

private:
    // SDL's clipboard needs its video subsystem; headless runs have none.
    static bool SystemClipboard() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

    std::mutex m_mutex;
    std::string m_local;
};

}  // namespace

std::unique_ptr<IClipboard> CreateDesktopClipboard() { return std::make_unique<DesktopClipboard>(); }

}  // namespace Engine::Platform
