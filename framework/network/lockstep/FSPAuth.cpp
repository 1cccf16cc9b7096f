/*
 * Computes the keyed hash behind the authentication exchange and the two 32-bit values taken from
 * it. AuthNonce mixes the secrets with the session and endpoint, AuthProof mixes the authId with
 * that nonce, and both keep the low half of AuthHash.
 */
#include "network/lockstep/FSPAuth.h"

#include <functional>
#include <string>

namespace Tarn::Network::FSPLite {
namespace {

// b must lie between 1 and 63, as a shift by 64 would be undefined.
std::uint64_t Rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }

void Round(std::uint64_t& v0, std::uint64_t& v1, std::uint64_t& v2, std::uint64_t& v3) {
    v0 += v1;
    v1 = Rotl(v1, 13);
    v1 ^= v0;
    v0 = Rotl(v0, 32);
    v2 += v3;
    v3 = Rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = Rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = Rotl(v1, 17);
    v1 ^= v2;
    v2 = Rotl(v2, 32);
}

}  // namespace

std::uint64_t AuthHash(std::uint64_t k0, std::uint64_t k1, std::uint64_t m0, std::uint64_t m1) {
    std::uint64_t v0 = 0x736f6d6570736575ull ^ k0;
    std::uint64_t v1 = 0x646f72616e646f6dull ^ k1;
    std::uint64_t v2 = 0x6c7967656e657261ull ^ k0;
    std::uint64_t v3 = 0x7465646279746573ull ^ k1;
    // The length word carries the 16 message bytes in its top byte.
    for (const std::uint64_t m : {m0, m1, std::uint64_t{16} << 56}) {  // the last word: the length
        v3 ^= m;
        Round(v0, v1, v2, v3);
        Round(v0, v1, v2, v3);
        v0 ^= m;
    }
    v2 ^= 0xff;
    for (int i = 0; i < 4; ++i) Round(v0, v1, v2, v3);
    return v0 ^ v1 ^ v2 ^ v3;
}

std::int32_t AuthProof(std::int32_t authId, std::int32_t nonce) {
    // Going through uint32 prevents sign extension: -1 becomes 0xFFFFFFFF, not 64 set bits.
    const auto key = static_cast<std::uint64_t>(static_cast<std::uint32_t>(authId));
    const auto challenge = static_cast<std::uint64_t>(static_cast<std::uint32_t>(nonce));
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(AuthHash(key, ~key, challenge, 0x41555448ull)));
}

std::int32_t AuthNonce(std::uint64_t secret0, std::uint64_t secret1, std::uint32_t sid, const IPEndPoint& from) {
    // std::hash is guaranteed stable only within one program run, so nonces cannot be compared
    // across runs.
    const std::uint64_t place = std::hash<std::string>{}(from.address.ToString());
    const std::uint64_t port = (static_cast<std::uint64_t>(sid) << 32) | static_cast<std::uint32_t>(from.port);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(AuthHash(secret0, secret1, place, port)));
}

}  // namespace Tarn::Network::FSPLite
