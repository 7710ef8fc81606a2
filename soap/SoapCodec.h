#pragma once
// The SOAP 1.1 RPC/encoded codec, both sides: the client writes request envelopes and
// reads replies; the fakes read requests and write replies or faults.
#include "soap/SoapNode.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace soap {

inline constexpr const char* NsEnvelope = "http://schemas.xmlsoap.org/soap/envelope/";
inline constexpr const char* NsEncoding = "http://schemas.xmlsoap.org/soap/encoding/";
inline constexpr const char* NsXsd2001 = "http://www.w3.org/2001/XMLSchema";
inline constexpr const char* NsXsi2001 = "http://www.w3.org/2001/XMLSchema-instance";

// Replies larger than this are refused before parsing (and the transfer is cut off).
inline constexpr qsizetype MaxReplyBytes = 32 * 1024 * 1024;
// Deepest element nesting (and href chain) a message may have.
inline constexpr int MaxNestingDepth = 64;

// One RPC message: the body element is Operation in Namespace; Parts are its child
// elements; Headers are the SOAP header elements (each a struct whose type names the
// element, e.g. TAuthHeader in "urn:ENGL_SERVIntf").
struct TSoapMessage {
    QString Namespace;
    QString Operation;
    QList<TSoapNode> Headers;
    QList<TSoapNode> Parts;

    const TSoapNode* Part(const QString& name) const;
    // The part, or ESOAPDomConvertError naming the operation and the missing part.
    const TSoapNode& RequiredPart(const QString& name) const;
    const TSoapNode* Header(const QString& name) const;
};

// "<namespace>#<operation>", the SOAPAction of an operation.
QString SoapAction(const QString& ns, const QString& operation);

// Client side. Text that XML 1.0 cannot carry (control characters other than TAB, LF and
// CR, lone surrogates, U+FFFE/U+FFFF) is dropped; CR travels as "&#13;" so it survives.
// Headers are written as elements named by their Name (else their TypeName) in their
// TypeNamespace. Structs and arrays go inline.
QByteArray WriteRequest(const TSoapMessage& request);
// Reads a reply body. The result's Operation is the body element's local name (e.g.
// "GetTimeResponse"); its Parts are the reply's children (return and the out-parameters),
// multi-reference values resolved; xsi:type namespaces of every XML-Schema year are given
// as the 2001 one; an array sent without a named type reads back as TypeName "Array" in
// NsEncoding. Throws ERemotableException for a Fault and ESOAPDomConvertError for
// anything that is no SOAP reply.
TSoapMessage ReadReply(const QByteArray& body);

// Server side (fakes). Read the same way as a reply; a header's TypeName/TypeNamespace
// fall back to its element's name and namespace when it has no xsi:type.
TSoapMessage ReadRequest(const QByteArray& body);

// How the fake writes a reply, so tests can play servers of other styles.
struct TReplyStyle {
    QString EnvelopePrefix = "SOAP-ENV";
    QString BodyPrefix = "NS1";
    bool MultiRef = false;      // structs and arrays as href/id values after the body element
    bool Schema1999 = false;    // the 1999 XML-Schema namespaces instead of 2001
};
// The reply of an operation: the element Operation + "Response" in Namespace with Parts.
QByteArray WriteReply(const TSoapMessage& reply, const TReplyStyle& style = {});
QByteArray WriteFault(const QString& faultCode, const QString& faultString, const QString& detail = {});

} // namespace soap
