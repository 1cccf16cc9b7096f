// TarnEncoding: byte-level utilities of the network layer and of debugging output:
// lower-case hexadecimal text, a repeating-key XOR codec and the 16-bit checksum of message
// bodies (one's-complement sum over little-endian 16-bit words, complemented). Stateless.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Tarn::Network {

class TarnEncoding {
public:
    static constexpr const char* LOG_TAG = "TarnEncoding";
    static constexpr std::string_view digits = "0123456789abcdef";

    // 2·n characters, high nibble first; n = size when 0 < size < the byte count, else all.
    // Empty for no bytes.
    static std::string BytesToHex(std::span<const std::uint8_t> bytes, int size = 0);
    // |s|/2 bytes; an odd character count is refused (log line, no bytes).
    static std::vector<std::uint8_t> HexToBytes(std::string_view s);
    static int CharToValue(char ch);  // 0-9, a-f, A-F; anything else 0

    // In place: buffer[begin + i] ^= key[i mod |key|] for i < len. begin + len, or begin when
    // len <= 0; -1 and nothing changed for an empty key or a range outside the buffer.
    static int XORCodec(std::span<std::uint8_t> buffer, int begin, int len, std::span<const std::uint8_t> key);
    // out[i] = in[i] ^ key[i mod |key|]; the bytes written, or -1 for an empty key or a short out.
    static int XORCodec(std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
                        std::span<const std::uint8_t> key);

    // Checksum of the first size bytes (at most all of them).
    static std::uint16_t CheckSum(std::span<const std::uint8_t> buffer, std::size_t size);
    static std::uint16_t CheckSum(std::span<const std::uint8_t> buffer) { return CheckSum(buffer, buffer.size()); }
};

}  // namespace Tarn::Network
