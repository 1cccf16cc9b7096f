/*
 * Plays text scripts as if a user were at the controls. ParseScript turns the text into commands
 * and error messages; a ScriptRunner then works through the commands with injected input, virtual
 * controls and engine calls. Install joins the two: it reads a file, keeps a single runner and
 * hooks its Step into the Input stage of the frame. Step runs commands until a wait or a press
 * ends the frame's work, after first letting go of what the last frame pressed. Syntax errors
 * block installation, while a missing target at run time is only logged.
 */
#include "Engine/Script.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "Engine/Application.h"
#include "Engine/GameObject.h"
#include "Engine/Log.h"
#include "Engine/RectTransform.h"
#include "Engine/Screen.h"
#include "Engine/Screenshot.h"
#include "Engine/Time.h"
#include "Engine/VirtualJoystick.h"

namespace Engine {

namespace {

using Kind = ScriptCommand::Kind;

// Splits a line into words; "double quotes" keep spaces, \" and \\ escape inside them.
bool Tokenize(std::string_view line, std::vector<std::string>& out, std::string& error) {
    out.clear();
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        // A # starts a comment only where a word would begin; inside a word or quotes it is an
        // ordinary character.
        if (i >= line.size() || line[i] == '#') break;
        std::string word;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const char c = line[i++];
                // The backslash makes whatever follows literal, so \n in quotes gives the letter
                // n. As the last character of a line it is kept, and the quote then counts as
                // unclosed.
                if (c == '\\' && i < line.size()) {
                    word += line[i++];
                } else if (c == '"') {
                    closed = true;
                    break;
                } else {
                    word += c;
                }
            }
            if (!closed) {
                error = "unclosed quote";
                return false;
            }
        } else {
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) word += line[i++];
        }
        // Pushed even when empty, so "" still counts as a word in the argument checks.
        out.push_back(std::move(word));
    }
    return true;
}

// The whole string must be a number: "5x" fails because parsing stops before the x. from_chars
// also accepts "inf" and "nan", which the isfinite test turns away.
bool ParseFloat(const std::string& s, float& out) {
    const char* b = s.data();
    const char* e = s.data() + s.size();
    const auto r = std::from_chars(b, e, out);
    return r.ec == std::errc() && r.ptr == e && std::isfinite(out);
}

// Same whole-string rule as ParseFloat: "1.5" is refused because parsing stops at the point, and a
// value too large for int is an error.
bool ParseInt(const std::string& s, int& out) {
    const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Prefers the first button whose name contains "boost" in any letter case, then the first button
// found, and gives null when there is none. It searches anew on each call, so no button pointer is
// held between frames.
VirtualButton* BoostButton() {
    const auto buttons = GameObject::FindObjectsOfType<VirtualButton>();
    for (VirtualButton* b : buttons)
        if (Lower(b->gameObject()->name()).find("boost") != std::string::npos) return b;
    return buttons.empty() ? nullptr : buttons.front();
}

// Owns the one runner that installed() hands out; the static is built on first use.
std::unique_ptr<ScriptRunner>& Installed() {
    static std::unique_ptr<ScriptRunner> runner;
    return runner;
}
// Zero means that no hook is registered.
EventHandle g_hook = 0;

}  // namespace

// Carries on after a bad line, so one pass reports the errors of the whole script. Blank and
// comment lines yield no command but still count towards the line numbers.
ScriptParseResult ParseScript(std::string_view text, std::string_view sourceName) {
    ScriptParseResult result;
    std::vector<std::string> w;
    int lineNo = 0;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        // The last line may lack a newline: find then gives npos and min cuts it to the end of the
        // text. For "a\nb" the first round takes 0 to 1, the second 2 to 3.
        const std::size_t end = std::min(text.find('\n', pos), text.size());
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        // Install reads in binary mode, so files with CRLF endings still carry the \r here.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        auto fail = [&](const std::string& what) {
            result.errors.push_back(std::string(sourceName) + ":" + std::to_string(lineNo) + ": " + what);
        };
        std::string tokError;
        if (!Tokenize(line, w, tokError)) {
            fail(tokError);
            if (end >= text.size()) break;
            continue;
        }
        if (w.empty()) {
            if (end >= text.size()) break;
            continue;
        }
        ScriptCommand c;
        c.line = lineNo;
        const std::string verb = Lower(w[0]);
        const std::size_t n = w.size();
        bool ok = true;
        // Returns ok, not just the count test, so branches can chain on it; once cleared, the
        // command is dropped at the end.
        auto need = [&](std::size_t count, const char* usage) {
            if (n != count) {
                fail(std::string("expected: ") + usage);
                ok = false;
            }
            return ok;
        };
        // Needs w[at] and w[at + 1] to exist, so the callers settle the word count first.
        auto point = [&](std::size_t at, Vector2& out) {
            if (!ParseFloat(w[at], out.x) || !ParseFloat(w[at + 1], out.y)) {
                fail("'" + w[at] + " " + w[at + 1] + "' is not a pair of numbers");
                ok = false;
            }
        };
        if (verb == "wait") {
            if (need(2, "wait FRAMES | wait SECONDSs | wait MILLISECONDSms")) {
                std::string a = Lower(w[1]);
                float v = 0;
                // The unit picks the kind: "250ms" becomes 0.25 seconds, "1.5s" becomes 1.5
                // seconds and a bare "30" becomes 30 frames. A negative value passes none of the
                // three tests and ends in the error.
                if (a.size() > 2 && a.ends_with("ms") && ParseFloat(a.substr(0, a.size() - 2), v) && v >= 0) {
                    c.kind = Kind::WaitSeconds;
                    c.seconds = v / 1000;
                } else if (a.size() > 1 && a.back() == 's' && ParseFloat(a.substr(0, a.size() - 1), v) && v >= 0) {
                    c.kind = Kind::WaitSeconds;
                    c.seconds = v;
                } else if (int frames = 0; ParseInt(a, frames) && frames >= 0) {
                    c.kind = Kind::WaitFrames;
                    c.frames = frames;
                } else {
                    fail("'" + w[1] + "' is not a frame count or a time like 1.5s");
                    ok = false;
                }
            }
        } else if (verb == "key") {
            if (need(3, "key down|up|press KEY")) {
                const std::string act = Lower(w[1]);
                // An unknown action lands on KeyPress here, but the check below clears ok, so it
                // never reaches the list.
                c.kind = act == "down" ? Kind::KeyDown : act == "up" ? Kind::KeyUp : Kind::KeyPress;
                if (act != "down" && act != "up" && act != "press") {
                    fail("'" + w[1] + "' is not down, up or press");
                    ok = false;
                }
                c.key = KeyCodeFromName(w[2]);
                if (c.key == KeyCode::None) {
                    fail("unknown key '" + w[2] + "'");
                    ok = false;
                }
            }
        } else if (verb == "click") {
            // Only the word count tells the forms apart, so a name with a space needs quotes:
            // unquoted, its two words would be read as coordinates.
            if (n == 2) {
                c.kind = Kind::ClickNamed;
                c.text = w[1];
            } else if (n == 3) {
                c.kind = Kind::ClickPoint;
                point(1, c.vector);
            } else {
                fail("expected: click NAME | click X Y");
                ok = false;
            }
        } else if (verb == "mouse") {
            const std::string act = n >= 2 ? Lower(w[1]) : "";
            // On a wrong count need has already reported the line and cleared ok; the last branch
            // tests ok so that no second error follows.
            if (act == "move" && need(4, "mouse move X Y")) {
                c.kind = Kind::MouseMove;
                point(2, c.vector);
            } else if ((act == "down" || act == "up") && (n == 2 || n == 4)) {
                c.kind = act == "down" ? Kind::MouseDown : Kind::MouseUp;
                // Stands for a missing position: Execute moves the pointer only when x is 0 or
                // more.
                c.vector = {-1, -1};  // where the mouse is
                if (n == 4) point(2, c.vector);
            } else if (ok) {
                fail("expected: mouse move X Y | mouse down [X Y] | mouse up [X Y]");
                ok = false;
            }
        } else if (verb == "joystick") {
            if (n == 2 && (Lower(w[1]) == "release" || Lower(w[1]) == "0")) {
                c.kind = Kind::Joystick;
            } else if (need(3, "joystick X Y | joystick release")) {
                c.kind = Kind::Joystick;
                point(1, c.vector);
                // Each axis is checked by itself, not the length: "1 1" passes, "1.2 0" fails.
                // Testing ok first avoids a range error on top of a failed parse.
                if (ok && (std::fabs(c.vector.x) > 1 || std::fabs(c.vector.y) > 1)) {
                    fail("joystick values go from -1 to 1");
                    ok = false;
                }
            }
        } else if (verb == "boost") {
            if (need(2, "boost down|up|press")) {
                const std::string act = Lower(w[1]);
                if (act == "down") c.kind = Kind::BoostDown;
                else if (act == "up") c.kind = Kind::BoostUp;
                else if (act == "press") c.kind = Kind::BoostPress;
                else {
                    fail("'" + w[1] + "' is not down, up or press");
                    ok = false;
                }
            }
        } else if (verb == "type") {
            if (need(2, "type \"TEXT\"")) {
                c.kind = Kind::Type;
                c.text = w[1];
            }
        } else if (verb == "screenshot") {
            if (need(2, "screenshot PATH")) {
                c.kind = Kind::Screenshot;
                c.text = w[1];
            }
        } else if (verb == "log") {
            c.kind = Kind::Log;
            // Words are joined with single spaces, so wider gaps survive only inside quotes.
            for (std::size_t k = 1; k < n; ++k) c.text += (k > 1 ? " " : "") + w[k];
        } else if (verb == "quit") {
            if (need(1, "quit")) c.kind = Kind::Quit;
        } else {
            fail("unknown command '" + w[0] +
                 "' (wait, key, click, mouse, joystick, boost, type, screenshot, log, quit)");
            ok = false;
        }
        if (ok) result.commands.push_back(std::move(c));
        if (end >= text.size()) break;
    }
    return result;
}

ScriptRunner::ScriptRunner(std::vector<ScriptCommand> commands) : m_commands(std::move(commands)) {}
ScriptRunner::~ScriptRunner() = default;

// Scripts count y down from the top edge, while the engine's y grows upwards: on a screen 1080
// high, y 100 becomes 980.
Vector2 ScriptRunner::ToScreen(Vector2 topLeft) const {
    return {topLeft.x, static_cast<float>(Screen::height()) - topLeft.y};
}

void ScriptRunner::Step() {
    // Releases of last frame's presses come first: a press spans exactly one frame.
    for (KeyCode k : m_pendingRelease) Input::InjectKey(k, false);
    m_pendingRelease.clear();
    // The button is looked up again, and the flag is cleared even if it has gone meanwhile.
    if (m_releaseBoost) {
        if (VirtualButton* b = BoostButton()) b->SetScriptedPressed(false);
        m_releaseBoost = false;
    }
    // m_mouse still holds the press position, since the click ended the last Step and no command
    // has run since.
    if (m_releaseMouse) {
        Input::InjectMouseButton(0, false, m_mouse);
        m_releaseMouse = false;
    }
    // "wait 3" sets 3; the next two Steps count down to 2 and 1 and return, the third reaches 0
    // and goes on. So "wait 1" resumes on the very next frame.
    if (m_waitFrames > 0 && --m_waitFrames > 0) return;
    // -1 means no timed wait is running.
    if (m_waitUntil >= 0) {
        if (Time::unscaledTime() < m_waitUntil) return;
        m_waitUntil = -1;
    }
    // Several commands may run in one frame. "key down" and "key up" on neighbouring lines are
    // injected in the same Step unless a wait stands between them.
    while (m_next < m_commands.size()) {
        const ScriptCommand& c = m_commands[m_next++];
        Execute(c);
        if (executed) executed(c);
        // A wait of zero, in frames or seconds, does not end the frame.
        if (c.kind == Kind::WaitFrames && c.frames > 0) {
            m_waitFrames = c.frames;
            return;
        }
        if (c.kind == Kind::WaitSeconds && c.seconds > 0) {
            m_waitUntil = Time::unscaledTime() + c.seconds;
            return;
        }
        if (c.kind == Kind::KeyPress || c.kind == Kind::BoostPress || c.kind == Kind::ClickNamed ||
            c.kind == Kind::ClickPoint) {
            return;  // the release needs the next frame
        }
    }
}

// Works on one command and leaves pacing to Step. A failed lookup logs the script line and breaks,
// so later commands still run.
void ScriptRunner::Execute(const ScriptCommand& c) {
    const std::string where = "Engine::Script line " + std::to_string(c.line) + ": ";
    switch (c.kind) {
        case Kind::WaitFrames:
        case Kind::WaitSeconds: break;
        case Kind::KeyDown: Input::InjectKey(c.key, true); break;
        case Kind::KeyUp: Input::InjectKey(c.key, false); break;
        case Kind::KeyPress:
            Input::InjectKey(c.key, true);
            m_pendingRelease.push_back(c.key);
            break;
        case Kind::ClickNamed: {
            GameObject* go = GameObject::Find(c.text);
            RectTransform* rt = go ? go->GetComponent<RectTransform>() : nullptr;
            if (!rt) {
                Log::Error(where + (go ? "'" + c.text + "' is not a screen element"
                                       : "no active element '" + c.text + "' to click"));
                break;
            }
            // ScreenRect is already in the engine's coordinates, so ToScreen must not be applied
            // as it is for a typed point.
            m_mouse = rt->ScreenRect().center();
            Input::InjectMouseMove(m_mouse);
            Input::InjectMouseButton(0, true, m_mouse);
            m_releaseMouse = true;
            break;
        }
        case Kind::ClickPoint:
            m_mouse = ToScreen(c.vector);
            Input::InjectMouseMove(m_mouse);
            Input::InjectMouseButton(0, true, m_mouse);
            m_releaseMouse = true;
            break;
        case Kind::MouseMove:
            m_mouse = ToScreen(c.vector);
            Input::InjectMouseMove(m_mouse);
            break;
        case Kind::MouseDown:
        case Kind::MouseUp:
            if (c.vector.x >= 0) {
                m_mouse = ToScreen(c.vector);
                Input::InjectMouseMove(m_mouse);
            }
            // No release is scheduled, so the button stays down until a later command lets it go.
            Input::InjectMouseButton(0, c.kind == Kind::MouseDown, m_mouse);
            break;
        case Kind::Joystick: {
            VirtualJoystick* j = GameObject::FindObjectOfType<VirtualJoystick>();
            if (!j) {
                Log::Error(where + "no virtual joystick on screen");
                break;
            }
            j->SetScriptedDirection(c.vector);
            break;
        }
        case Kind::BoostDown:
        case Kind::BoostUp:
        case Kind::BoostPress: {
            VirtualButton* b = BoostButton();
            if (!b) {
                Log::Error(where + "no boost button on screen");
                break;
            }
            // Down and press both push the button; only press sets the flag that makes the next
            // Step release it.
            b->SetScriptedPressed(c.kind != Kind::BoostUp);
            if (c.kind == Kind::BoostPress) m_releaseBoost = true;
            break;
        }
        case Kind::Type: Input::InjectText(c.text); break;
        case Kind::Screenshot: CaptureScreenshot(c.text); break;
        case Kind::Log: Log::Info("Engine::Script " + c.text); break;
        case Kind::Quit: Application::Quit(); break;
    }
}

// Returns false when the file can't be read or parsed. A read failure is appended to errors, while
// parse errors replace its contents; errors may be null.
bool ScriptRunner::Install(const std::filesystem::path& file, std::vector<std::string>* errors) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        const std::string e = "cannot read script " + file.string();
        Log::Error("Engine::Script " + e);
        if (errors) errors->push_back(e);
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    ScriptParseResult parsed = ParseScript(ss.str(), file.string());
    if (!parsed.ok()) {
        for (const std::string& e : parsed.errors) Log::Error("Engine::Script " + e);
        if (errors) *errors = parsed.errors;
        return false;
    }
    // Only now is the old runner dropped, so a script that fails to load leaves the running one in
    // place.
    Uninstall();
    Installed() = std::make_unique<ScriptRunner>(std::move(parsed.commands));
    // The hook asks for the current runner on each call instead of capturing a pointer, and does
    // nothing when there is none.
    g_hook = Application::AddFrameHook(FrameStage::Input, [] {
        if (ScriptRunner* r = installed()) r->Step();
    });
    return true;
}

// Takes the hook away before destroying the runner it uses. Calling it with nothing installed is
// harmless.
void ScriptRunner::Uninstall() {
    if (g_hook) Application::RemoveFrameHook(FrameStage::Input, g_hook);
    g_hook = 0;
    Installed().reset();
}

// Null when nothing is installed. The pointer stays owned here and ends with Uninstall or the next
// successful Install.
ScriptRunner* ScriptRunner::installed() { return Installed().get(); }

}  // namespace Engine
