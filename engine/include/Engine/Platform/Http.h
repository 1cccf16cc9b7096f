// Http: GET requests that never block the main thread. The desktop client runs libcurl on
// one worker thread (several transfers at once) and delivers each completion on the main
// thread through MainThread, in completion order.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Engine::Platform {

struct HttpOptions {
    std::vector<std::pair<std::string, std::string>> headers;  // name, value
    double connectTimeoutSeconds = 10;
    double timeoutSeconds = 30;           // the whole transfer
    std::size_t maxBodyBytes = 16 << 20;  // a longer answer fails instead of filling memory
};

struct HttpResponse {
    long statusCode = 0;               // the HTTP status; 0 when no answer came
    std::vector<std::uint8_t> body;    // what was received (also for error statuses)
    std::optional<std::string> error;  // set for a transport failure or a status >= 400
    bool ok() const { return !error; }
    std::string Text() const { return {body.begin(), body.end()}; }
};

using HttpRequestId = std::uint64_t;  // 0 means none
using HttpDone = std::function<void(const HttpResponse&)>;

class IHttpClient {
public:
    virtual ~IHttpClient() = default;
    virtual HttpRequestId Get(std::string url, HttpOptions options, HttpDone done) = 0;
    virtual void Cancel(HttpRequestId id) = 0;  // its completion is not delivered
    virtual std::size_t InFlight() const = 0;   // started and not yet delivered
};

IHttpClient& Http();
void SetHttp(std::unique_ptr<IHttpClient> client);  // nullptr restores the default

}  // namespace Engine::Platform
