/*
 * Cuts a URL into four texts from left to right: the head, then the path from the first slash,
 * then the port from what remains. "h:80/a" gives an empty head, host "h", port "80" and path
 * "/a". Nothing is validated or decoded.
 */
#include "network/UrlUtils.h"

#include "runtime/Debuger.h"

namespace Tarn::Network {

void UrlUtils::SplitUrl(std::string_view url, std::string& head, std::string& host, std::string& port,
                        std::string& path) {
    // Cleared before url is read, so url must not view one of these strings.
    head.clear();
    host.clear();
    port.clear();
    path.clear();
    std::string_view rest = url;
    if (const auto scheme = rest.find("://"); scheme != std::string_view::npos) {
        head = rest.substr(0, scheme + 3);
        rest.remove_prefix(scheme + 3);
    }
    std::string_view hostPart = rest;
    if (const auto slash = rest.find('/'); slash != std::string_view::npos) {
        hostPart = rest.substr(0, slash);
        path = rest.substr(slash);
    }
    std::size_t colon = hostPart.rfind(':');
    // For "[a::b]:80" the bracket closes at 5 and the colon follows at 6, giving host "[a::b]",
    // brackets kept, and port "80".
    if (!hostPart.empty() && hostPart.front() == '[') {  // an IPv6 literal: only a ':' after ']' starts the port
        const std::size_t close = hostPart.find(']');
        colon = close != std::string_view::npos && close + 1 < hostPart.size() && hostPart[close + 1] == ':'
                    ? close + 1
                    : std::string_view::npos;
    }
    if (colon != std::string_view::npos) {
        port = hostPart.substr(colon + 1);
        hostPart = hostPart.substr(0, colon);
    }
    host = hostPart;
    Debuger::Log(LOG_TAG, "SplitUrl() head=" + head + ", host=" + host + ", port=" + port + ", path=" + path);
}

}  // namespace Tarn::Network
