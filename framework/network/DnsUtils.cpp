/*
 * Turns host names into addresses and expands a URL into one variant per address. GetHostAddresses
 * does the look-up, and the other two methods format its result. The look-up is synchronous, so a
 * caller can be held up while the resolver waits for an answer.
 */
#include "network/DnsUtils.h"

#include <netdb.h>
#include <sys/socket.h>

#include <algorithm>

#include "network/UrlUtils.h"
#include "runtime/Debuger.h"

namespace Tarn::Network {

std::vector<IPAddress> DnsUtils::GetHostAddresses(std::string_view hostNameOrAddress) {
    std::vector<IPAddress> result;
    // A literal address is answered here without asking the resolver.
    const IPAddress literal = IPAddress::Parse(hostNameOrAddress);
    if (!literal.IsNone()) {
        result.push_back(literal);
        return result;
    }
    if (hostNameOrAddress.empty()) return result;
    addrinfo hints{};
    // Asks for IPv4 and IPv6 alike; choosing between them is left to the caller.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;  // one entry per address, not one per socket type
    addrinfo* list = nullptr;
    const std::string name(hostNameOrAddress);
    const int rc = getaddrinfo(name.c_str(), nullptr, &hints, &list);
    if (rc != 0) {
        Debuger::LogWarning(LOG_TAG, "GetHostAddresses() {0}: {1}", name, gai_strerror(rc));
        return result;
    }
    for (addrinfo* it = list; it != nullptr; it = it->ai_next) {
        // An entry of another family converts to an empty address and is dropped. Duplicates are
        // removed while the order of first appearance is kept.
        const IPAddress ip = IPEndPoint::FromSockAddr(it->ai_addr).address;
        if (!ip.IsNone() && std::find(result.begin(), result.end(), ip) == result.end()) result.push_back(ip);
    }
    freeaddrinfo(list);
    return result;
}

std::vector<std::string> DnsUtils::GetHostByName(std::string_view hostNameOrAddress) {
    std::vector<std::string> texts;
    for (const IPAddress& ip : GetHostAddresses(hostNameOrAddress)) texts.push_back(ip.ToString());
    return texts;
}

std::vector<std::string> DnsUtils::GetUrlWithIP(std::string_view url) {
    std::string head, host, port, path;
    UrlUtils::SplitUrl(url, head, host, port, path);
    std::string_view name = host;
    // Brackets belong to the URL notation and would make the literal unparsable: [::1] is looked
    // up as ::1.
    if (name.size() >= 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
    std::vector<std::string> urls;
    const std::vector<IPAddress> addresses = GetHostAddresses(name);
    for (const IPAddress& ip : addresses) {
        // Without brackets the port could not be told from the address: ::1 with port 8080 becomes
        // [::1]:8080.
        const std::string address = ip.Family() == AddressFamily::IPv6 ? "[" + ip.ToString() + "]" : ip.ToString();
        std::string rebuilt = head + address + (port.empty() ? "" : ":" + port) + path;
        Debuger::Log(LOG_TAG, "GetUrlWithIP() new url[" + std::to_string(urls.size()) + "]=" + rebuilt);
        urls.push_back(std::move(rebuilt));
    }
    if (urls.empty()) {
        Debuger::Log(LOG_TAG, "GetUrlWithIP() domain cannot be parse! new url=" + std::string(url));
        // The list returned is therefore never empty, and a caller can use its first element.
        urls.emplace_back(url);
    }
    return urls;
}

}  // namespace Tarn::Network
