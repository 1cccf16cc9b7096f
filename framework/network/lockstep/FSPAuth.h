// Lockstep authentication without the authId on the wire. A client asks with an AUTH carrying no
// value; the server answers that endpoint alone with a challenge (an unnumbered frame holding only
// an AUTH whose value is a nonce, derived from a secret of the player's and the endpoint), and the
// client returns AUTH with AuthProof(authId, nonce). A captured proof replayed from any other
// endpoint meets another nonce and fails; the authId itself never travels after the start record.
#pragma once

#include <cstdint>

#include "network/IPUtils.h"

namespace Tarn::Network::FSPLite {

// SipHash-2-4 of two 64-bit words under a 128-bit key.
std::uint64_t AuthHash(std::uint64_t k0, std::uint64_t k1, std::uint64_t m0, std::uint64_t m1);

// What a client sends back for a challenge: depends on both values, reveals neither.
std::int32_t AuthProof(std::int32_t authId, std::int32_t nonce);

// The challenge for endpoint `from`: the same for one endpoint each time, another elsewhere.
std::int32_t AuthNonce(std::uint64_t secret0, std::uint64_t secret1, std::uint32_t sid, const IPEndPoint& from);

}  // namespace Tarn::Network::FSPLite
