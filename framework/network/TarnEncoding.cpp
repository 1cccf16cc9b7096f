/*
 * Converts bytes to and from hexadecimal text, applies a repeating XOR key and computes the 16-bit
 * checksum that ProtocolManager writes into and compares with message heads. The functions keep no
 * state between calls.
 */
#include "network/TarnEncoding.h"

#include <algorithm>

#include "runtime/Debuger.h"

namespace Tarn::Network {

std::string TarnEncoding::BytesToHex(std::span<const std::uint8_t> bytes, int size) {
    if (bytes.empty()) return {};
    std::size_t n = bytes.size();
    if (size > 0 && static_cast<std::size_t>(size) < n) n = static_cast<std::size_t>(size);
    std::string text(2 * n, '0');
    for (std::size_t i = 0; i < n; ++i) {
        text[2 * i] = digits[bytes[i] >> 4];
        text[2 * i + 1] = digits[bytes[i] & 0x0F];
    }
    return text;
}

std::vector<std::uint8_t> TarnEncoding::HexToBytes(std::string_view s) {
    if (s.size() % 2 != 0) {
        Debuger::LogError(LOG_TAG, "HexToBytes() odd character count {0}", s.size());
        return {};
    }
    std::vector<std::uint8_t> bytes(s.size() / 2);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // A character that is no hex digit counts as 0 rather than failing, so "4g" gives 0x40.
        bytes[i] = static_cast<std::uint8_t>(16 * CharToValue(s[2 * i]) + CharToValue(s[2 * i + 1]));
    }
    return bytes;
}

int TarnEncoding::CharToValue(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return 0;
}

int TarnEncoding::XORCodec(std::span<std::uint8_t> buffer, int begin, int len, std::span<const std::uint8_t> key) {
    // The sum is formed in 64 bits so that a large begin plus len cannot overflow int. A negative
    // len counts as 0 here, but begin must still lie within the buffer or at its end.
    if (buffer.data() == nullptr || key.empty() || begin < 0 ||
        static_cast<std::int64_t>(begin) + std::max(len, 0) > static_cast<std::int64_t>(buffer.size())) {
        return -1;
    }
    if (len <= 0) return begin;
    // The key starts over at begin, not at the buffer's start, so decoding must use the same begin
    // as encoding.
    for (int i = 0; i < len; ++i)
        buffer[static_cast<std::size_t>(begin + i)] ^= key[static_cast<std::size_t>(i) % key.size()];
    return begin + len;
}

int TarnEncoding::XORCodec(std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
                           std::span<const std::uint8_t> key) {
    if (key.empty() || out.size() < in.size()) return -1;
    for (std::size_t i = 0; i < in.size(); ++i) out[i] = in[i] ^ key[i % key.size()];
    return static_cast<int>(in.size());
}

std::uint16_t TarnEncoding::CheckSum(std::span<const std::uint8_t> buffer, std::size_t size) {
    size = std::min(size, buffer.size());
    std::uint64_t sum = 0;
    std::size_t i = 0;
    for (; i + 1 < size; i += 2) sum += static_cast<std::uint32_t>(buffer[i] | (buffer[i + 1] << 8));
    // An odd last byte counts as the low half of a word. For 01 02 03 the sum is 0x0201 + 0x03 =
    // 0x0204, and the result is its complement 0xFDFB; an empty buffer gives 0xFFFF.
    if (i < size) sum += buffer[i];
    while (sum > 0xFFFF) sum = (sum >> 16) + (sum & 0xFFFF);
    return static_cast<std::uint16_t>(~sum);
}

}  // namespace Tarn::Network
