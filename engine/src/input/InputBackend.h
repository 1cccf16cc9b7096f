// What the window backend plugs into Input: starting and stopping SDL text input.
#pragma once

#include <functional>

#include "Engine/Math.h"

namespace Engine::detail {

struct TextInputHooks {
    std::function<void(Rect caretScreenRect)> start;  // also moves the IME window when already on
    std::function<void()> stop;
};
TextInputHooks& TextInput();

}  // namespace Engine::detail
