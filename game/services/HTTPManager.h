// HTTPManager: the client of the account web service. It builds a GET query from named
// parameters, adds a digest token over a fixed subset of them (no secret enters it: it only
// binds the covered values together), sends the request and hands the result to a callback on
// the main thread. GetGuestAccount asks the service for a guest account for this device; the
// start-up login works from local data and does not call it.
//
// Deliberately stricter than a plain query builder:
// - every name and value in the query is percent-encoded (the token covers the plain values,
//   which is what the service sees after decoding);
// - the device identifier, the other account identifiers and the token never reach the log;
// - a plain-http base address for a host other than this machine is upgraded to https (the
//   setting itself keeps its value);
// - an answer reaches the callback with a body only when its status is 2xx, it is no larger
//   than the limit and (for the guest account) it is a JSON object.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "module/MonoSingleton.h"

namespace Vermio {

struct HTTPResponse {
    std::int64_t statusCode = 0;                             // 0 when no answer came
    std::optional<std::vector<std::uint8_t>> responseBytes;  // the body; nothing on failure
    std::optional<std::string> error;                        // the failure; nothing on success

    std::optional<std::string> GetResponseText() const;  // the body as UTF-8 text
    std::int64_t StatusCode() const { return statusCode; }
    void StatusCode(std::int64_t code) { statusCode = code; }
    const std::optional<std::string>& Error() const { return error; }
    void Error(std::string text) { error = std::move(text); }
};

class HTTPManager : public MonoSingleton<HTTPManager> {
public:
    static constexpr const char* LOG_TAG = "HTTPManager";
    using Callback = std::function<void(const HTTPResponse&)>;
    using Parameters = std::vector<std::pair<std::string, std::string>>;  // in insertion order

    // The names covered by the token, in this order.
    static constexpr std::array<std::string_view, 7> EncryKey = {"c", "a", "pf", "pid", "uid", "devid", "appid"};
    // Parameters whose values identify the player or the device: shown as "***" in the log.
    static constexpr std::array<std::string_view, 4> PrivateKeys = {"devid", "uid", "pid", "token"};
    static constexpr std::size_t MaxGuestAnswerBytes = 64 * 1024;  // an account record is far smaller

    // ---- requests (results arrive on the main thread, in completion order)
    static void GetGuestAccount(Callback callback);
    static void Request(std::string url, Callback callback, std::size_t maxBodyBytes = 1 << 20);

    // ---- the query
    static std::string url();                                  // the base address from the setting "webServiceUrl"
    static std::string PreferHttps(std::string_view address);  // http -> https unless loopback
    static Parameters GuestParameters(std::string_view deviceId, std::string_view appId);
    std::string getParam(const Parameters& parameters) const;  // "?" + encoded pairs + "&token=" + token
    // "name=value&..." in insertion order; covered: only names in EncryKey; encoded: percent-encoded
    std::string getParamString(const Parameters& parameters, bool covered, bool encoded = false) const;
    std::string getEncryptionStr(const Parameters& parameters) const;  // MD5 of the sorted covered pairs
    static bool isNeedEncry(std::string_view name);
    static std::string EncryptString(std::string_view text);  // 32 lowercase hex digits of MD5
    static std::string PercentEncode(std::string_view text);  // RFC 3986: only unreserved characters stay
    static std::string ForLog(const Parameters& parameters);  // pairs with private values hidden
};

}  // namespace Vermio
