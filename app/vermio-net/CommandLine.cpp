/*
 * Sorts a command's arguments into named values and positionals, reads checked whole numbers from
 * them, and turns SIGINT and SIGTERM into a flag that a loop can poll. The constructor goes
 * through argv once and the getters look up what it stored. A fault does not stop the parsing: the
 * first one is kept, so a command can read all its options and then test Ok() once, before it uses
 * them.
 */
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "Commands.h"

namespace VermioNet {
namespace {

// Volatile sig_atomic_t is a type the language lets a signal handler write, and a polling loop
// reads it afresh each time.
volatile std::sig_atomic_t g_stop = 0;

void OnStopSignal(int) { g_stop = 1; }

bool Contains(const std::vector<std::string>& list, std::string_view item) {
    for (const std::string& s : list)
        if (s == item) return true;
    return false;
}

}  // namespace

CommandLine::CommandLine(int argc, char** argv, std::vector<std::string> valueFlags,
                         std::vector<std::string> switches) {
    switches.emplace_back("--help");
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "-h") arg = "--help";
        // Only words starting with "--" are flags, so "-5" and a lone "--" count as positional
        // arguments.
        if (arg.rfind("--", 0) != 0 || arg == "--") {
            m_positional.push_back(arg);
            continue;
        }
        std::string name = arg, value;
        const auto eq = arg.find('=');
        const bool inlineValue = eq != std::string::npos;
        if (inlineValue) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
        }
        // A switch given with "=" fails this test, so "--help=1" ends as an unknown option.
        if (Contains(switches, name) && !inlineValue) {
            m_values[name] = "1";
        } else if (Contains(valueFlags, name)) {
            if (!inlineValue) {
                if (i + 1 >= argc) {
                    Fail(name + " needs a value");
                    continue;
                }
                // The next word is taken whatever it looks like, so "--arg -5" works and "--port
                // --bind" makes "--bind" the port's value.
                value = argv[++i];
            }
            m_values[name] = value;
        } else {
            Fail("unknown option " + name);
        }
    }
}

void CommandLine::Fail(std::string message) {
    if (m_error.empty()) m_error = std::move(message);
}

std::string CommandLine::Get(std::string_view flag, std::string fallback) const {
    const auto it = m_values.find(std::string(flag));
    return it == m_values.end() ? fallback : it->second;
}

bool CommandLine::GetInt(std::string_view flag, long min, long max, long fallback, long& out) {
    out = fallback;
    if (!Has(flag)) return true;
    const std::string text = Get(flag);
    if (ParseInt(text, min, max, out)) return true;
    Fail(std::string(flag) + " must be a whole number from " + std::to_string(min) + " to " + std::to_string(max) +
         ", not \"" + text + "\"");
    out = fallback;
    return false;
}

bool CommandLine::HostAndPort(std::string& host, int& port) {
    long value = 0;
    if (m_positional.size() != 2) {
        Fail("needs HOST and PORT");
        return false;
    }
    if (!ParseInt(m_positional[1], 1, 65535, value)) {
        Fail("PORT must be a number from 1 to 65535, not \"" + m_positional[1] + "\"");
        return false;
    }
    host = m_positional[0];
    port = static_cast<int>(value);
    return true;
}

bool ParseInt(std::string_view text, long min, long max, long& out) {
    // Eighteen characters fit a 64-bit long, whatever the digits.
    if (text.empty() || text.size() > 18) return false;
    const std::string s(text);
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(s.c_str(), &end, 10);
    // The end check refuses trailing text: "12x" stops at the x. A refused text leaves out
    // untouched.
    if (errno != 0 || end != s.c_str() + s.size() || v < min || v > max) return false;
    out = v;
    return true;
}

int UsageError(std::string_view command, std::string_view message) {
    std::fprintf(stderr, "vermio-net %.*s: %.*s\nTry 'vermio-net %.*s --help'.\n", static_cast<int>(command.size()),
                 command.data(), static_cast<int>(message.size()), message.data(), static_cast<int>(command.size()),
                 command.data());
    return EXIT_USAGE;
}

void InstallStopSignals() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool StopRequested() { return g_stop != 0; }

}  // namespace VermioNet
