// UrlUtils: splits a URL into its head (scheme and "://"), host, port and path texts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Tarn::Network {

class UrlUtils {
public:
    static constexpr std::string_view LOG_TAG = "URLUtils";
    static inline const std::vector<std::string> UrlHeadDefine = {"http://", "https://"};  // not consulted by SplitUrl

    // head: up to and including the first "://" (empty when absent); host: up to the first "/"
    // of the rest; path: from that "/" on; when the host holds ":", port: the text after its
    // last ":" and host the text before it. Missing parts are empty.
    static void SplitUrl(std::string_view url, std::string& head, std::string& host, std::string& port,
                         std::string& path);
};

}  // namespace Tarn::Network
