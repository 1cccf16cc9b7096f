/*
 * Sends GET requests as engine routines and hands each caller a checked answer. The guest login
 * builds its query from a parameter list, adds a token computed from the chosen parameters and
 * writes only a masked form to the log; Request sends an address as given. Both run
 * RequestRoutine, which waits frame by frame for the transfer, lets Checked judge the result and
 * then calls back. The callback therefore gets either a body or an error text.
 */
#include "services/HTTPManager.h"

#include <openssl/evp.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>

#include "Engine/Platform/Device.h"
#include "Engine/Platform/Http.h"
#include "Engine/Routine.h"
#include "Engine/Settings.h"
#include "runtime/Debuger.h"

namespace Vermio {

namespace {

bool Contains(const auto& list, std::string_view name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The host part of "scheme://[user@]host[:port][/...]", lowercase and without brackets.
std::string HostOf(std::string_view address) {
    auto start = address.find("://");
    if (start == std::string_view::npos) return {};
    std::string_view rest = address.substr(start + 3);
    // The path is cut off first, so that an "@" or ":" inside it is not taken for the user or port
    // separator.
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (const auto at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
    // An IPv6 host has colons of its own, so the bracket has to end it: "[::1]:80" gives "::1".
    if (rest.starts_with('[')) return Lower(rest.substr(1, rest.find(']') - 1));
    return Lower(rest.substr(0, rest.find(':')));
}

// "localhost", "::1" or an IPv4 literal 127.a.b.c (not a name that merely starts with "127.").
bool IsLoopback(const std::string& host) {
    if (host == "localhost" || host == "::1") return true;
    if (!host.starts_with("127.")) return false;
    int dots = 0, digits = 0;
    for (char c : host) {
        if (c == '.') {
            if (digits == 0 || digits > 3) return false;
            ++dots;
            digits = 0;
        } else if (c >= '0' && c <= '9') {
            ++digits;
        } else {
            return false;
        }
    }
    return dots == 3 && digits > 0 && digits <= 3;
}

// Status and size first, then (when asked) the body must be a JSON object.
HTTPResponse Checked(const Engine::Platform::HttpResponse& r, std::size_t maxBodyBytes, bool wantJson) {
    HTTPResponse out;
    out.statusCode = r.statusCode;
    if (r.error) {
        out.error = *r.error;
    } else if (r.statusCode < 200 || r.statusCode > 299) {
        out.error = "HTTP " + std::to_string(r.statusCode);
    } else if (r.body.size() > maxBodyBytes) {
        out.error = "the answer is larger than " + std::to_string(maxBodyBytes) + " bytes";
    } else if (wantJson && !nlohmann::json::accept(r.body.begin(), r.body.end())) {
        // accept does not throw on malformed text, so the parse in the next branch only sees text
        // that is known to be valid.
        out.error = "the answer is not JSON";
    } else if (wantJson && !nlohmann::json::parse(r.body.begin(), r.body.end()).is_object()) {
        out.error = "the answer is not a JSON object";
    } else {
        out.responseBytes = r.body;
    }
    return out;
}

// The parameters are taken by value because the routine outlives the call that started it;
// references would dangle after the first suspension.
Engine::Routine RequestRoutine(std::string url, HTTPManager::Callback callback, std::size_t maxBodyBytes,
                               bool wantJson) {
    // The slot is shared with the transfer's callback, so an answer that arrives after the routine
    // was destroyed still has a valid place to go.
    auto result = std::make_shared<std::optional<Engine::Platform::HttpResponse>>();
    Engine::Platform::HttpOptions options;
    options.headers = {{"Content-Type", "application/json"}};
    options.maxBodyBytes = maxBodyBytes;  // the transfer stops there instead of filling memory
    Engine::Platform::Http().Get(std::move(url), std::move(options),
                                 [result](const Engine::Platform::HttpResponse& r) { *result = r; });
    // Polled rather than a WaitUntil temporary: GCC 12 destroys a co_await temporary twice when
    // the routine ends while suspended (its host destroyed).
    while (!result->has_value()) co_await Engine::NextFrame{};
    const HTTPResponse response = Checked(**result, maxBodyBytes, wantJson);
    if (response.error) Tarn::Debuger::LogWarning(HTTPManager::LOG_TAG, "request failed: " + *response.error);
    // Runs for failures as well as successes, but not if the host object is destroyed while the
    // routine still waits.
    if (callback) callback(response);
}

}  // namespace

std::optional<std::string> HTTPResponse::GetResponseText() const {
    // None means that the request failed; a successful answer without a body gives an empty
    // string.
    if (!responseBytes) return std::nullopt;
    return std::string(responseBytes->begin(), responseBytes->end());
}

void HTTPManager::GetGuestAccount(Callback callback) {
    HTTPManager& self = instance();
    const std::string deviceId = Engine::Platform::Device().Identifier().value_or("");
    const Parameters parameters = GuestParameters(deviceId, Engine::Settings::GetString("webServiceAppId"));
    const std::string query = self.getParam(parameters);
    // The real query holds the device id and the token, so the log line is built separately from
    // the parameters.
    Tarn::Debuger::Log(LOG_TAG, "reqparam:?" + ForLog(parameters) + "&token=***");
    Engine::StartRoutine(self.gameObject(),
                         RequestRoutine(url() + query, std::move(callback), MaxGuestAnswerBytes, true));
}

void HTTPManager::Request(std::string address, Callback callback, std::size_t maxBodyBytes) {
    Engine::StartRoutine(instance().gameObject(),
                         RequestRoutine(std::move(address), std::move(callback), maxBodyBytes, false));
}

std::string HTTPManager::url() { return PreferHttps(Engine::Settings::GetString("webServiceUrl")); }

std::string HTTPManager::PreferHttps(std::string_view address) {
    // Only plain http is rewritten, in whatever case it is written. Loopback hosts keep it, so a
    // local server works without a certificate.
    if (Lower(address.substr(0, 7)) != "http://" || IsLoopback(HostOf(address))) return std::string(address);
    return "https://" + std::string(address.substr(7));
}

HTTPManager::Parameters HTTPManager::GuestParameters(std::string_view deviceId, std::string_view appId) {
    return {{"c", "account"},
            {"a", "login"},
            {"way", "2"},
            {"pf", "0"},
            {"devid", std::string(deviceId)},
            {"format", "json"},
            {"name", "player"},
            {"appid", std::string(appId)}};
}

std::string HTTPManager::getParam(const Parameters& parameters) const {
    // The query keeps the parameters in the order given, while the token is computed from a sorted
    // selection of them.
    return "?" + getParamString(parameters, false, true) + "&token=" + getEncryptionStr(parameters);
}

std::string HTTPManager::getParamString(const Parameters& parameters, bool covered, bool encoded) const {
    std::string text;
    for (const auto& [name, value] : parameters) {
        // With covered set, only the names listed in EncryKey take part, which is how the token's
        // input is chosen.
        if (covered && !isNeedEncry(name)) continue;
        text += encoded ? PercentEncode(name) + "=" + PercentEncode(value) + "&" : name + "=" + value + "&";
    }
    // Each pair ends with "&", so the last one is removed; the check is needed because pop_back on
    // an empty string is undefined.
    if (!text.empty()) text.pop_back();
    return text;
}

std::string HTTPManager::getEncryptionStr(const Parameters& parameters) const {
    // Sorting a copy by name makes the token independent of the order in which the caller lists
    // the parameters, and leaves the query's own order alone.
    Parameters sorted = parameters;
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return EncryptString(getParamString(sorted, true));
}

bool HTTPManager::isNeedEncry(std::string_view name) { return Contains(EncryKey, name); }

std::string HTTPManager::EncryptString(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // Gives the MD5 digest as 32 lowercase hex digits. On failure the result is empty, and the
    // caller appends it as an empty token.
    if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr) != 1) {
        Tarn::Debuger::LogError(LOG_TAG, "MD5 is not available");
        return {};
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        // High half first: the byte 0x3f becomes "3f".
        out += kHex[digest[i] >> 4];
        out += kHex[digest[i] & 15];
    }
    return out;
}

std::string HTTPManager::PercentEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : text) {
        // A plain char may be negative for bytes above 127, which would break the shift and the
        // table index below.
        const auto c = static_cast<unsigned char>(ch);
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += ch;
        } else {
            // Each byte is escaped by itself: a space becomes "%20" and a two-byte UTF-8 letter
            // becomes two escapes. An "&" inside a value becomes "%26" and cannot split the query.
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// Values named in PrivateKeys are replaced by "***" but their names stay, so the log still shows
// which parameters were sent. Nothing is percent-encoded here, so the text is for reading and not
// for sending.
std::string HTTPManager::ForLog(const Parameters& parameters) {
    std::string text;
    for (const auto& [name, value] : parameters)
        text += name + "=" + (Contains(PrivateKeys, name) ? "***" : value) + "&";
    if (!text.empty()) text.pop_back();
    return text;
}

}  // namespace Vermio
