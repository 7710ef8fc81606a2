// The ID-card service's reply bodies: the reader that turns one into a signature or a
// failure text, on any bytes.
#include "platform/Exception.h"
#include "signature/uIdCardStringSignIMPL.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString body = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        (void)IdCardSignatureFromReply(body);
    } catch (const Exception&) {
        // every failure is a text for the user
    }
    return 0;
}
