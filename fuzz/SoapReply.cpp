// The client's reading of a SOAP reply, and the typed reads of what it yields.
#include "soap/SoapCodec.h"
#include "soap/SoapErrors.h"

#include <cstddef>
#include <cstdint>

namespace {

void Touch(const TSoapNode& node, int depth)
{
    try {
        node.AsString();
        node.AsInt();
        node.AsBool();
        node.AsDouble();
    } catch (const Exception&) {
    }
    if (depth < 70)
        for (const TSoapNode& c : node.Children())
            Touch(c, depth + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        const soap::TSoapMessage m = soap::ReadReply(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
        for (const TSoapNode& p : m.Parts)
            Touch(p, 0);
        for (const TSoapNode& h : m.Headers)
            Touch(h, 0);
        m.Part(QStringLiteral("return"));
    } catch (const Exception&) {
        // Refused replies are expected; crashes, hangs and leaks are what is looked for.
    }
    return 0;
}
