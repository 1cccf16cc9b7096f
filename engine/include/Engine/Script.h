// Scripts: timed input for automation (vermio --script FILE); the format is in docs/script.md.
//   wait 30                 # frames
//   wait 1.5s               # seconds of the frame clock (virtual when headless)
//   key press Space         # down now, up on the next frame; also "key down A", "key up A"
//   click btnStart          # the centre of the named element (name or "Parent/child" path)
//   click 640 360           # screen pixels from the top left corner of the window
//   joystick 0.7 -0.7       # the virtual joystick held at this vector; "joystick 0 0" releases
//   boost down              # the boost button; "boost up", "boost press"
//   type "hello"            # text into the focused input field
//   screenshot out.png      # PNG of the frame (skipped with a log line when headless)
//   quit                    # ends the program
// The runner executes commands in order at the input stage of each frame until it reaches a
// wait; a script that ends simply leaves the program running (until --frames or quit).
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Event.h"
#include "Engine/Input.h"
#include "Engine/Math.h"

namespace Engine {

struct ScriptCommand {
    enum class Kind : std::uint8_t {
        WaitFrames,
        WaitSeconds,
        KeyDown,
        KeyUp,
        KeyPress,
        ClickNamed,
        ClickPoint,
        MouseMove,
        MouseDown,
        MouseUp,
        Joystick,
        BoostDown,
        BoostUp,
        BoostPress,
        Type,
        Screenshot,
        Log,
        Quit
    };
    Kind kind = Kind::WaitFrames;
    int line = 0;                 // 1-based line in the file
    int frames = 0;               // WaitFrames
    float seconds = 0;            // WaitSeconds
    KeyCode key = KeyCode::None;  // Key*
    std::string text;             // ClickNamed target, Type text, Screenshot path, Log text
    Vector2 vector;               // ClickPoint/Mouse* (pixels from the top left), Joystick
};

struct ScriptParseResult {
    std::vector<ScriptCommand> commands;
    std::vector<std::string> errors;  // "script.txt:3: unknown key 'Spcae'"
    bool ok() const { return errors.empty(); }
};

ScriptParseResult ParseScript(std::string_view text, std::string_view sourceName = "script");

class ScriptRunner {
public:
    explicit ScriptRunner(std::vector<ScriptCommand> commands);
    ~ScriptRunner();
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    void Step();  // runs what is due this frame (the input stage calls it)
    bool finished() const { return m_next >= m_commands.size() && m_pendingRelease.empty(); }
    std::size_t position() const { return m_next; }
    Event<const ScriptCommand&> executed;  // after each command (tests, logs)

    // Reads and parses FILE and hooks a runner into the current application's input stage.
    // On errors: the messages in *errors (each also logged) and nothing installed.
    static bool Install(const std::filesystem::path& file, std::vector<std::string>* errors = nullptr);
    static void Uninstall();
    static ScriptRunner* installed();

private:
    void Execute(const ScriptCommand& c);
    Vector2 ToScreen(Vector2 topLeftPixels) const;
    std::vector<ScriptCommand> m_commands;
    std::size_t m_next = 0;
    int m_waitFrames = 0;
    double m_waitUntil = -1;
    std::vector<KeyCode> m_pendingRelease;
    bool m_releaseBoost = false;
    bool m_releaseMouse = false;
    Vector2 m_mouse;
};

}  // namespace Engine
