/*
 * Answers questions about the screen from the state the window backend keeps, and supplies
 * substitutes when no window is running. Size, dpi and fullscreen all branch on
 * ScreenState::window, and safeArea and aspect build on width and height.
 */
#include "Engine/Screen.h"

#include "Engine/Application.h"
#include "render/ScreenState.h"

namespace Engine {

namespace detail {
ScreenState& ScreenInfo() {
    static ScreenState s;
    return s;
}
}  // namespace detail

namespace Screen {

namespace {
// An override counts only while the application that set it is current, so another application
// gets the size from its own options. With no application at all the size is 1280 by 720.
Vector2 Headless() {
    const detail::ScreenState& s = detail::ScreenInfo();
    Application* app = Application::current();
    if (app && s.overrideApp == app) return {static_cast<float>(s.overrideWidth), static_cast<float>(s.overrideHeight)};
    if (app) return {static_cast<float>(app->options().width), static_cast<float>(app->options().height)};
    return {1280, 720};
}
}  // namespace

int width() {
    const detail::ScreenState& s = detail::ScreenInfo();
    return s.window ? s.width : static_cast<int>(Headless().x);
}
int height() {
    const detail::ScreenState& s = detail::ScreenInfo();
    return s.window ? s.height : static_cast<int>(Headless().y);
}
Vector2 size() { return {static_cast<float>(width()), static_cast<float>(height())}; }
// A height of zero yields 1 instead of a division by zero.
float aspect() { return height() > 0 ? static_cast<float>(width()) / static_cast<float>(height()) : 1.0f; }
float dpi() { return detail::ScreenInfo().window ? detail::ScreenInfo().dpi : 96.0f; }
bool fullScreen() { return detail::ScreenInfo().window && detail::ScreenInfo().fullscreen; }

void SetFullScreen(bool fullscreen) {
    detail::ScreenState& s = detail::ScreenInfo();
    if (s.window && s.setFullscreen) s.setFullscreen(fullscreen);
}

void SetWindowSize(int w, int h) {
    if (w <= 0 || h <= 0) return;
    detail::ScreenState& s = detail::ScreenInfo();
    // With a window the request only goes to the backend; width and height keep returning the
    // backend's values, which are not written here.
    if (s.window) {
        if (s.setWindowSize) s.setWindowSize(w, h);
        return;
    }
    s.overrideApp = Application::current();
    s.overrideWidth = w;
    s.overrideHeight = h;
}

Rect safeArea() { return {0, 0, static_cast<float>(width()), static_cast<float>(height())}; }

}  // namespace Screen

}  // namespace Engine
