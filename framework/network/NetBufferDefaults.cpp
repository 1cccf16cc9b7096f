/*
 * Each shared instance is a function-local static, constructed on the first call and returned by
 * reference afterwards.
 */
#include "network/NetBufferReader.h"
#include "network/NetBufferWriter.h"

namespace Tarn::Network {

NetBufferReader& NetBufferReader::DEFAULT() {
    static NetBufferReader instance;
    return instance;
}

NetBufferWriter& NetBufferWriter::DEFAULT() {
    static NetBufferWriter instance;
    return instance;
}

}  // namespace Tarn::Network
