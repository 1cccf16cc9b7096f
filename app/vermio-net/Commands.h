// vermio-net commands and the command-line helpers they share.
// Exit codes: 0 success, 1 the check failed (mismatch, time-out, network error), 2 bad usage.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

// Each command gets its own arguments: argv[0] is the command's name.
int RunKcpEcho(int argc, char** argv);
int RunKcpProbe(int argc, char** argv);
int RunRpcPing(int argc, char** argv);

namespace VermioNet {

constexpr int EXIT_OK = 0;
constexpr int EXIT_FAILED = 1;
constexpr int EXIT_USAGE = 2;

// "--name value" flags (also "--name=value"), "--name" switches and positional arguments.
class CommandLine {
public:
    CommandLine(int argc, char** argv, std::vector<std::string> valueFlags, std::vector<std::string> switches);

    bool Ok() const { return m_error.empty(); }
    const std::string& Error() const { return m_error; }  // the first fault, as a sentence
    bool Help() const { return Has("--help"); }
    bool Has(std::string_view flag) const { return m_values.count(std::string(flag)) != 0; }
    std::string Get(std::string_view flag, std::string fallback = {}) const;
    // A whole number in [min, max]: fallback when absent; false (and Error()) when malformed.
    bool GetInt(std::string_view flag, long min, long max, long fallback, long& out);
    const std::vector<std::string>& Positional() const { return m_positional; }
    // Exactly the two positional arguments HOST PORT (port 1..65535); false and a fault otherwise.
    bool HostAndPort(std::string& host, int& port);
    void Fail(std::string message);  // records a fault found by the command itself

private:
    std::map<std::string, std::string> m_values;
    std::vector<std::string> m_positional;
    std::string m_error;
};

// Prints "vermio-net <command>: <message>" and a hint to stderr; returns EXIT_USAGE.
int UsageError(std::string_view command, std::string_view message);
bool ParseInt(std::string_view text, long min, long max, long& out);

// Set by SIGINT and SIGTERM once InstallStopSignals ran.
void InstallStopSignals();
bool StopRequested();

}  // namespace VermioNet
