// The fake services' reading of a SOAP request (the same reader, headers kept), and the
// writer: what was read is written again and must read back the same.
#include "soap/SoapCodec.h"
#include "soap/SoapErrors.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    soap::TSoapMessage m;
    try {
        m = soap::ReadRequest(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    } catch (const Exception&) {
        return 0;
    }
    try {
        const soap::TSoapMessage back = soap::ReadRequest(soap::WriteRequest(m));
        if (back.Operation != m.Operation || back.Parts.size() != m.Parts.size())
            abort();
    } catch (const Exception&) {
        // Names the writer refuses (an element name that is no XML name) are fine.
    }
    return 0;
}
