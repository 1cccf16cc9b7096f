// Backend: what the frame loop needs from the platform, and the two implementations.
// The loop calls, per frame: WaitForNextFrame, Now, PollEvents, ... Render. Backends report
// application events (window closed, focus lost/regained) through Application::Quit and
// Application::NotifyPause. The SDL backend (engine/src/sdl) opens a window, the renderer and
// the audio device; the headless backend (engine/src/headless) has none and a virtual clock.
#pragma once

#include <memory>

#include "Engine/AppOptions.h"

namespace Engine {

class Backend {
public:
    virtual ~Backend() = default;

    virtual bool Init(const AppOptions& options) = 0;  // false: could not start (logged)
    virtual void Shutdown() = 0;                       // releases everything Init made
    virtual bool headless() const = 0;

    virtual double Now() const = 0;       // seconds on the backend's monotonic clock
    virtual void WaitForNextFrame() = 0;  // frame pacing; headless: advance the virtual clock
    virtual void PollEvents() = 0;        // feed pending input events to Input
    virtual void Render() = 0;            // draw the frame and present it
};

// Headless: no window, no audio device, null drawing; the clock advances by frameTime per frame.
class HeadlessBackend : public Backend {
public:
    explicit HeadlessBackend(double frameTime = 1.0 / 60) : m_frameTime(frameTime) {}
    bool Init(const AppOptions& options) override;
    void Shutdown() override {}
    bool headless() const override { return true; }
    double Now() const override { return m_now; }
    void WaitForNextFrame() override { m_now += m_frameTime; }
    void PollEvents() override {}
    void Render() override {}

    void SetFrameTime(double seconds);  // non-positive: ignored (logged)
    double frameTime() const { return m_frameTime; }
    void Advance(double seconds) { m_now += seconds; }  // a stall, for tests

private:
    double m_frameTime;
    double m_now = 0;
};

// The window backend, defined in engine/src/sdl/.
std::unique_ptr<Backend> CreateSdlBackend();

}  // namespace Engine
