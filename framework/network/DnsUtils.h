// DnsUtils: host-name resolution through the system resolver (getaddrinfo), and URLs rebuilt
// with a resolved address in place of the host name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "network/IPUtils.h"

namespace Tarn::Network {

class DnsUtils {
public:
    static constexpr std::string_view LOG_TAG = "DnsUtils";

    // The addresses of a name as text, in the resolver's order; a literal address gives
    // itself; a failed look-up gives an empty list.
    static std::vector<std::string> GetHostByName(std::string_view hostNameOrAddress);
    static std::vector<IPAddress> GetHostAddresses(std::string_view hostNameOrAddress);  // the same, parsed
    // One URL per address of the URL's host: head + address + (":" + port) + path; an IPv6
    // address goes in brackets. A host that resolves to nothing gives the URL alone.
    static std::vector<std::string> GetUrlWithIP(std::string_view url);
};

}  // namespace Tarn::Network
