// The codec against messages in the shapes the trading service and servers of the old
// toolkit's era write: golden requests, reply styles, multi-reference values, faults and
// broken input.
#include "soap/SoapCodec.h"
#include "soap/SoapErrors.h"

#include <gmock/gmock.h>

#include <QStringEncoder>
#include <QXmlStreamReader>

using namespace soap;
using ::testing::HasSubstr;

namespace {

// The operation and the header's type live in two different namespaces, so the writer has to
// declare two prefixes. In the golden requests the header gets NS1 and the operation NS2, numbered
// in the order they are written.
const QString NsTrading = QStringLiteral("urn:ENGL_SERVIntf-IENGL_SERV");
const QString NsTypes = QStringLiteral("urn:ENGL_SERVIntf");

// Element name and type name are the same here, which is why the golden text shows TAuthHeader
// both as the tag and in its xsi:type. The key becomes the text of the nested Account element.
TSoapNode AuthHeader(const QString& key)
{
    return TSoapNode::Struct(QStringLiteral("TAuthHeader"), NsTypes, QStringLiteral("TAuthHeader"),
                             {TSoapNode::String(QStringLiteral("Account"), key)});
}

// Leaving out the last argument gives the message one TAuthHeader with the account "KEY". Pass an
// empty list to write a request without headers, as the escaping test does. Both lists are taken
// by value and moved into the message.
TSoapMessage Request(const QString& op, QList<TSoapNode> parts, QList<TSoapNode> headers = {AuthHeader("KEY")})
{
    TSoapMessage m;
    m.Namespace = NsTrading;
    m.Operation = op;
    m.Parts = std::move(parts);
    m.Headers = std::move(headers);
    return m;
}

// The order of the four parts matters: the golden test compares whole texts, and parts are written
// in list order. Response and ErrMsg are empty on purpose, since an empty string must still appear
// as an element of its own.
QList<TSoapNode> ShapeRS(const QString& request)
{
    return {TSoapNode::String("Request", request), TSoapNode::String("Response", ""),
            TSoapNode::String("ErrMsg", ""), TSoapNode::Int("ErrCode", 0)};
}

std::string Str(const QByteArray& b) { return b.toStdString(); }

// Turns a failed read into text, so a table of bad inputs can be checked in one line. Another type
// of exception is not caught and fails the calling test. The fallback text contains none of the
// fragments the tests look for, so a reply accepted by mistake fails as well.
QString ReplyError(const QByteArray& body)
{
    try {
        ReadReply(body);
    } catch (const ESOAPDomConvertError& e) {
        return e.Message();
    }
    return QStringLiteral("<no error>");
}

// Compared byte for byte as the start of each golden request, so the order of the namespace
// declarations and the absence of line breaks are part of the expectation.
const char* EnvOpen =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
    "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\">";

} // namespace

TEST(SoapRequest, GoldenGetSessions)
{
    // U+007F separates the two fields. XML 1.0 allows this character, so it is expected in the
    // output as a plain byte and not as a character reference.
    const QByteArray got =
        WriteRequest(Request("GetSessions", ShapeRS(QStringLiteral("ID_SECTION=2\u007FID_SESSION=17#"))));
    // In the expected text the escape \x7F ends where it should because the next letter, I, is no
    // hex digit. A hex escape in C++ takes as many hex digits as follow, so a field name starting
    // with A to F would have to go into a separate literal.
    const std::string want = std::string(EnvOpen) +
        "<SOAP-ENV:Header><NS1:TAuthHeader xmlns:NS1=\"urn:ENGL_SERVIntf\" xsi:type=\"NS1:TAuthHeader\">"
        "<Account xsi:type=\"xsd:string\">KEY</Account></NS1:TAuthHeader></SOAP-ENV:Header>"
        "<SOAP-ENV:Body SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">"
        "<NS2:GetSessions xmlns:NS2=\"urn:ENGL_SERVIntf-IENGL_SERV\">"
        "<Request xsi:type=\"xsd:string\">ID_SECTION=2\x7FID_SESSION=17#</Request>"
        "<Response xsi:type=\"xsd:string\"/>"
        "<ErrMsg xsi:type=\"xsd:string\"/>"
        "<ErrCode xsi:type=\"xsd:int\">0</ErrCode>"
        "</NS2:GetSessions></SOAP-ENV:Body></SOAP-ENV:Envelope>\n";
    EXPECT_EQ(Str(got), want);
}

// An operation without parts is written as one self-closing element, and it still carries its
// namespace declaration.
TEST(SoapRequest, GoldenGetTime)
{
    const QByteArray got = WriteRequest(Request("GetTime", {}));
    const std::string want = std::string(EnvOpen) +
        "<SOAP-ENV:Header><NS1:TAuthHeader xmlns:NS1=\"urn:ENGL_SERVIntf\" xsi:type=\"NS1:TAuthHeader\">"
        "<Account xsi:type=\"xsd:string\">KEY</Account></NS1:TAuthHeader></SOAP-ENV:Header>"
        "<SOAP-ENV:Body SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">"
        "<NS2:GetTime xmlns:NS2=\"urn:ENGL_SERVIntf-IENGL_SERV\"/>"
        "</SOAP-ENV:Body></SOAP-ENV:Envelope>\n";
    EXPECT_EQ(Str(got), want);
}

namespace {

// A compact dump of a node tree, so two trees compare in one assertion.
QString Dump(const TSoapNode& n)
{
    // Indexed by the numeric value of the node's kind, so these names must stay in the order in
    // which TKind declares its values.
    static const char* kinds[] = {"scalar", "struct", "array", "nil"};
    QString s = n.Name() + u'<' + QLatin1String(kinds[int(n.Kind())]) + u' ' + n.TypeNamespace() + u'|' +
                n.TypeName();
    // The item type is printed for arrays alone. Without it, two empty arrays of different item
    // types would give the same dump.
    if (n.Kind() == TSoapNode::TKind::Array)
        s += QStringLiteral(" of ") + n.ItemNamespace() + u'|' + n.ItemType();
    s += u'>';
    // The quotes make empty text and leading or trailing spaces visible in a failed comparison.
    if (n.Kind() == TSoapNode::TKind::Scalar)
        s += u'"' + n.Text() + u'"';
    // Children are added recursively in their stored order, so a changed order counts as a
    // difference. The header from AuthHeader("KEY") starts with TAuthHeader<struct
    // urn:ENGL_SERVIntf|TAuthHeader> and goes on with its Account child in braces.
    for (const TSoapNode& c : n.Children())
        s += u'{' + Dump(c) + u'}';
    return s;
}

// One line for each top-level part, so a mismatch in one of them is easy to find in the printed
// texts.
QString Dump(const QList<TSoapNode>& parts)
{
    QStringList l;
    for (const TSoapNode& p : parts)
        l << Dump(p);
    return l.join(u'\n');
}

const QString NsCrypto = QStringLiteral("urn:CryptoClasses");

// Values of every kind the services use: scalars, a nil, nested structs, arrays of
// structs and of strings, an empty array.
QList<TSoapNode> RichParts()
{
    // Builds one array element. The array writes its elements under the name they carry, here
    // "item", and the comparison after reading includes that name.
    auto oid = [](const char* name, const QString& value) {
        return TSoapNode::Struct("item", NsCrypto, "TCertificateOIDRec",
                                 {TSoapNode::String("OIDName", name), TSoapNode::String("OIDValue", value)});
    };
    // Paths has to stay the last part: the tests that use this list replace want.back() with the
    // form in which the reader returns that array. The values also try the text handling, with
    // Cyrillic letters, an ampersand in "Firm & Co" and a date whose milliseconds and offset must
    // come back unchanged.
    return {
        TSoapNode::Bool("return", true),
        TSoapNode::Int("ErrCode", -85),
        TSoapNode::Double("Price", 1234.5),
        TSoapNode::DateTime("ValidFrom", "2024-02-29T10:11:12.345+03:00"),
        TSoapNode::Nil("WarningMessage"),
        TSoapNode::Struct("SignerCertificateData", NsCrypto, "TSignerCertificateData",
                          {TSoapNode::String("SerialNumber", "01AB"),
                           TSoapNode::Array("SubjectInfo", NsCrypto, "TArrayOfCertificateOIDs", NsCrypto,
                                            "TCertificateOIDRec",
                                            {oid("CN", QStringLiteral("Иванов И.И.")), oid("O", "Firm & Co")}),
                           TSoapNode::Array("IssuerInfo", NsCrypto, "TArrayOfCertificateOIDs", NsCrypto,
                                            "TCertificateOIDRec", {})}),
        TSoapNode::Array("Paths", {}, {}, {}, "string",
                         {TSoapNode::String("item", "a"), TSoapNode::String("item", "b")}),
    };
}

} // namespace

TEST(SoapRequest, ReadRequestGivesBackWhatWasWritten)
{
    TSoapMessage req = Request("LoginByElectronicSignature", RichParts());
    const TSoapMessage got = ReadRequest(WriteRequest(req));
    EXPECT_EQ(got.Namespace, NsTrading);
    EXPECT_EQ(got.Operation, "LoginByElectronicSignature");
    // An ASSERT and not an EXPECT, because the next two lines use the returned pointer and must
    // not run when the header is absent.
    ASSERT_NE(got.Header("TAuthHeader"), nullptr);
    EXPECT_EQ(got.Header("TAuthHeader")->TypeNamespace(), NsTypes);
    EXPECT_EQ(got.Header("TAuthHeader")->Child("Account")->AsString(), "KEY");
    // The reader gives an untyped array's items the xsd namespace: compare with that.
    QList<TSoapNode> want = RichParts();
    // Paths was written with no type of its own, yet it comes back typed as Array in the encoding
    // namespace, with xsd items. The other parts are expected back exactly as they were given.
    want.back() = TSoapNode::Array("Paths", QLatin1String(NsEncoding), "Array", QLatin1String(NsXsd2001), "string",
                                   {TSoapNode::String("item", "a"), TSoapNode::String("item", "b")});
    EXPECT_EQ(Dump(got.Parts).toStdString(), Dump(want).toStdString());
}

TEST(SoapRequest, TextIsEscapedAndWhatXmlCannotCarryIsDropped)
{
    // In is the text given to the writer, Out what must come back. Control characters below U+0020
    // other than tab, line feed and carriage return, lone surrogates and U+FFFE are not legal in
    // XML 1.0, so they vanish: x, U+0001, y, U+001F, z becomes xyz. Carriage returns must survive
    // although an XML parser turns a raw one into a line feed, so the writer cannot put them out
    // raw. The NUL and the lone surrogate are built from QChar because a literal could not carry
    // them here.
    struct TCase {
        QString In, Out;
    } cases[] = {
        {QStringLiteral("a&b<c>d\"e'f]]>g"), QStringLiteral("a&b<c>d\"e'f]]>g")},
        {QStringLiteral("ID=1\u007FNAME=Лес#"), QStringLiteral("ID=1\u007FNAME=Лес#")},
        {QStringLiteral("line1\r\nline2\ttab\rcr"), QStringLiteral("line1\r\nline2\ttab\rcr")},
        {QStringLiteral("  padded  "), QStringLiteral("  padded  ")},
        {QString::fromUtf16(u"x\u0001y\u001Fz"), QStringLiteral("xyz")},
        {QString(QChar(0)) + "n", QStringLiteral("n")},
        {QString(QChar(0xD800)) + "s" + QChar(0xFFFE), QStringLiteral("s")},
        {QString::fromUtf16(u"\U0001F332 ok"), QString::fromUtf16(u"\U0001F332 ok")},
    };
    for (const TCase& c : cases) {
        const QByteArray xml = WriteRequest(Request("SendMessage", {TSoapNode::String("Request", c.In)}, {}));
        // Qt's parser gives a second opinion on the output. Checking with ReadRequest alone would
        // miss a mistake that the codec's writer and reader share.
        QXmlStreamReader check(xml);
        // atEnd() also becomes true after a parse error, so the loop ends on bad XML too, and
        // hasError() then tells the two endings apart.
        while (!check.atEnd())
            check.readNext();
        EXPECT_FALSE(check.hasError()) << Str(xml);
        EXPECT_EQ(ReadRequest(xml).Part("Request")->Text(), c.Out) << Str(xml);
    }
}

TEST(SoapRequest, RefusesNamesThatCannotBeElements)
{
    // Both places where a caller's name becomes a tag are covered: the operation, with a space in
    // it, and a part, with a "<" in it. Names are refused and not escaped, since XML has no way to
    // escape characters in a tag name.
    EXPECT_THROW(WriteRequest(Request("Get Sessions", {})), Exception);
    EXPECT_THROW(WriteRequest(Request("GetSessions", {TSoapNode::String("a<b", "x")})), Exception);
}

TEST(SoapReply, OtherPrefixesAndDefaultNamespace)
{
    // Nothing here uses the prefixes the writer chooses, so the reader must go by namespace and
    // not by prefix. The response declares a default namespace, which its unprefixed parts
    // inherit, and they are still found by their local names. The line breaks and indentation
    // between elements must not turn into parts.
    const QByteArray xml = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
        "xmlns:enc=\"http://schemas.xmlsoap.org/soap/encoding/\" xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
        "xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
        " <soap:Header><t:Trace xmlns:t=\"urn:trace\">x</t:Trace></soap:Header>\n"
        " <soap:Body soap:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">\n"
        "  <GetSessionsResponse xmlns=\"urn:ENGL_SERVIntf-IENGL_SERV\">\n"
        "   <return i:type=\"xs:boolean\">true</return>\n"
        "   <Response i:type=\"xs:string\">ID_SESSION=17&#x7F;NAME=Лес#</Response>\n"
        "   <ErrMsg i:type=\"xs:string\"/>\n"
        "   <ErrCode i:type=\"xs:int\"> 0 </ErrCode>\n"
        "  </GetSessionsResponse>\n"
        " </soap:Body>\n"
        "</soap:Envelope>\n").toUtf8();
    const TSoapMessage m = ReadReply(xml);
    EXPECT_EQ(m.Operation, "GetSessionsResponse");
    EXPECT_EQ(m.Namespace, NsTrading);
    EXPECT_TRUE(m.RequiredPart("return").AsBool());
    EXPECT_EQ(m.RequiredPart("return").TypeName(), "boolean");
    EXPECT_EQ(m.RequiredPart("return").TypeNamespace(), QLatin1String(NsXsd2001));
    EXPECT_EQ(m.RequiredPart("Response").AsString(), QStringLiteral("ID_SESSION=17\u007FNAME=Лес#"));
    EXPECT_EQ(m.RequiredPart("ErrMsg").AsString(), "");
    // The element holds " 0 " with spaces on both sides, so reading a number has to ignore
    // surrounding blanks.
    EXPECT_EQ(m.RequiredPart("ErrCode").AsInt(), 0);
    ASSERT_EQ(m.Headers.size(), 1);
    EXPECT_EQ(m.Headers[0].Name(), "Trace");
}

// A reply as a server that sends objects as multi-reference values writes it: the values
// stand after (and one before, root="0") the response, nested hrefs, one value shared.
TEST(SoapReply, MultiReferenceValuesAreResolved)
{
    // The first element in the Body is a referenced value marked root="0", so the reader cannot
    // simply take the first child as the response. The references form a chain:
    // SignerCertificateData leads to #2, its SubjectInfo to #3, and the first item there to #4,
    // which stands before the response.
    const QByteArray xml = QStringLiteral(
        "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
        "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\">"
        "<SOAP-ENV:Body SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">"
        "<NS4:TCertificateOIDRec id=\"4\" SOAP-ENC:root=\"0\" xmlns:NS4=\"urn:CryptoClasses\" xsi:type=\"NS4:TCertificateOIDRec\">"
        "<OIDName xsi:type=\"xsd:string\">CN</OIDName><OIDValue xsi:type=\"xsd:string\">Иванов</OIDValue></NS4:TCertificateOIDRec>"
        "<NS1:LoginByElectronicSignatureResponse xmlns:NS1=\"urn:LoginIntf-ILogin\">"
        "<AuthorizedUserData href=\"#1\"/><SignerCertificateData href=\"#2\"/>"
        "</NS1:LoginByElectronicSignatureResponse>"
        "<NS2:TAuthorizedUserData id=\"1\" xsi:type=\"NS2:TAuthorizedUserData\" xmlns:NS2=\"urn:LoginClasses\">"
        "<SessionKey xsi:type=\"xsd:string\">S1</SessionKey><IDTrader xsi:type=\"xsd:int\">7</IDTrader>"
        "<WarningMessage xsi:nil=\"true\"/></NS2:TAuthorizedUserData>"
        "<NS3:TSignerCertificateData id=\"2\" xsi:type=\"NS3:TSignerCertificateData\" xmlns:NS3=\"urn:CryptoClasses\">"
        "<SerialNumber xsi:type=\"xsd:string\">01AB</SerialNumber>"
        "<ValidFrom xsi:type=\"xsd:dateTime\">2024-01-01T00:00:00Z</ValidFrom>"
        "<SubjectInfo href=\"#3\"/><IssuerInfo href=\"#3\"/></NS3:TSignerCertificateData>"
        "<SOAP-ENC:Array id=\"3\" SOAP-ENC:arrayType=\"NS5:TCertificateOIDRec[2]\" xmlns:NS5=\"urn:CryptoClasses\">"
        "<item href=\"#4\"/><item xsi:type=\"NS5:TCertificateOIDRec\"><OIDName xsi:type=\"xsd:string\">O</OIDName>"
        "<OIDValue xsi:type=\"xsd:string\">Firm</OIDValue></item></SOAP-ENC:Array>"
        "</SOAP-ENV:Body></SOAP-ENV:Envelope>").toUtf8();
    const TSoapMessage m = ReadReply(xml);
    EXPECT_EQ(m.Operation, "LoginByElectronicSignatureResponse");
    // The element in the response has just an href. Its kind, type and children come from the
    // value with id 1, so the result reads as if that value had been written in place.
    const TSoapNode& user = m.RequiredPart("AuthorizedUserData");
    EXPECT_EQ(user.Kind(), TSoapNode::TKind::Struct);
    EXPECT_EQ(user.TypeName(), "TAuthorizedUserData");
    EXPECT_EQ(user.TypeNamespace(), "urn:LoginClasses");
    EXPECT_EQ(user.Child("SessionKey")->AsString(), "S1");
    EXPECT_EQ(user.Child("IDTrader")->AsInt(), 7);
    EXPECT_EQ(user.Child("WarningMessage")->Kind(), TSoapNode::TKind::Nil);
    const TSoapNode& cert = m.RequiredPart("SignerCertificateData");
    EXPECT_EQ(cert.Child("ValidFrom")->AsString(), "2024-01-01T00:00:00Z");
    // SubjectInfo and IssuerInfo both point to #3, so each must get the complete array; using the
    // value once must not use it up.
    for (const char* name : {"SubjectInfo", "IssuerInfo"}) {
        const TSoapNode* info = cert.Child(name);
        ASSERT_NE(info, nullptr);
        // The name stays that of the element holding the href. The referenced element's own tag,
        // Array, is dropped.
        EXPECT_EQ(info->Name(), name);
        EXPECT_EQ(info->Kind(), TSoapNode::TKind::Array);
        EXPECT_EQ(info->ItemType(), "TCertificateOIDRec");
        EXPECT_EQ(info->ItemNamespace(), NsCrypto);
        ASSERT_EQ(info->Children().size(), 2);
        EXPECT_EQ(info->Children()[0].Name(), "item");
        // This text comes from #4, so references inside a referenced value are followed as well.
        EXPECT_EQ(info->Children()[0].Child("OIDValue")->AsString(), QStringLiteral("Иванов"));
        EXPECT_EQ(info->Children()[1].Child("OIDName")->AsString(), "O");
    }
}

// Whichever of the three schema namespaces a server declares, the type is reported under the 2001
// one, so callers have a single namespace to compare with. The 1999 row marks a nil with xsi:null,
// the other two with xsi:nil, and both "1" and "true" count as set.
TEST(SoapReply, EverySchemaYearIsAccepted)
{
    struct TCase {
        const char* Xsd;
        const char* Xsi;
        const char* NilAttr;
    } cases[] = {
        {"http://www.w3.org/1999/XMLSchema", "http://www.w3.org/1999/XMLSchema-instance", "xsi:null=\"1\""},
        {"http://www.w3.org/2000/10/XMLSchema", "http://www.w3.org/2000/10/XMLSchema-instance", "xsi:nil=\"1\""},
        {"http://www.w3.org/2001/XMLSchema", "http://www.w3.org/2001/XMLSchema-instance", "xsi:nil=\"true\""},
    };
    for (const TCase& c : cases) {
        // The third placeholder stands for a complete attribute and not just its value, because
        // the attribute's name changes with the schema year.
        const QByteArray xml = QStringLiteral(
            "<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:xsd=\"%1\" xmlns:xsi=\"%2\">"
            "<e:Body><m:GetTimeResponse xmlns:m=\"urn:ENGL_SERVIntf-IENGL_SERV\">"
            "<return xsi:type=\"xsd:dateTime\">2024-05-06T07:08:09</return><Extra %3/>"
            "</m:GetTimeResponse></e:Body></e:Envelope>").arg(c.Xsd, c.Xsi, c.NilAttr).toUtf8();
        const TSoapMessage m = ReadReply(xml);
        EXPECT_EQ(m.RequiredPart("return").TypeName(), "dateTime") << c.Xsd;
        EXPECT_EQ(m.RequiredPart("return").TypeNamespace(), QLatin1String(NsXsd2001)) << c.Xsd;
        EXPECT_EQ(m.RequiredPart("return").AsString(), "2024-05-06T07:08:09") << c.Xsd;
        EXPECT_EQ(m.RequiredPart("Extra").Kind(), TSoapNode::TKind::Nil) << c.Xsd;
    }
}

// The first case reads back what WriteFault produced, where the third argument returns as the
// detail. The second has a detail with nested elements, and the text inside them, "more", is what
// is reported. The fault code keeps the prefix it was sent with, so "s:Client" is not rewritten.
TEST(SoapReply, FaultBecomesRemotableException)
{
    const QByteArray written = WriteFault("SOAP-ENV:Server", QStringLiteral("Вы не зарегистрированы"), "ELoginException");
    const QByteArray otherStyle =
        "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><s:Fault>"
        "<faultcode>s:Client</faultcode><faultstring>Bad &amp; wrong</faultstring>"
        "<detail><e:Info xmlns:e=\"urn:x\"><message>more</message></e:Info></detail>"
        "</s:Fault></s:Body></s:Envelope>";
    struct TCase {
        QByteArray Xml;
        QString Code, Text, Detail;
    } cases[] = {
        {written, "SOAP-ENV:Server", QStringLiteral("Вы не зарегистрированы"), "ELoginException"},
        {otherStyle, "s:Client", "Bad & wrong", "more"},
    };
    for (const TCase& c : cases) {
        try {
            ReadReply(c.Xml);
            // Reached when ReadReply returns normally. Without this line a fault that raised
            // nothing would pass unnoticed, as the checks sit in the catch block.
            ADD_FAILURE() << "no fault";
        } catch (const ERemotableException& e) {
            EXPECT_EQ(e.FaultCode(), c.Code);
            EXPECT_EQ(e.FaultString(), c.Text);
            EXPECT_EQ(e.Message(), c.Text);
            EXPECT_EQ(e.Detail(), c.Detail);
        }
    }
}

// The fake's side: read the client's request, answer in each style, read the answer back.
TEST(SoapReply, RoundTripThroughTheServerSide)
{
    // Each style changes a different part of the output: the prefixes, the use of references, or
    // the schema year together with references. Fields that are not set here keep the defaults of
    // TReplyStyle.
    TReplyStyle other;
    other.EnvelopePrefix = "soapenv";
    other.BodyPrefix = "tns";
    TReplyStyle multiRef;
    multiRef.MultiRef = true;
    TReplyStyle old;
    old.Schema1999 = true;
    old.MultiRef = true;
    const TSoapMessage req = ReadRequest(WriteRequest(Request("GetSessions", ShapeRS("ID_SECTION=2#"))));
    for (const TReplyStyle& style : {TReplyStyle{}, other, multiRef, old}) {
        TSoapMessage reply;
        reply.Namespace = req.Namespace;
        // The reply is given the request's own operation name, "GetSessions". WriteReply adds the
        // "Response" ending that is expected after reading.
        reply.Operation = req.Operation;
        reply.Parts = RichParts();
        const QByteArray xml = WriteReply(reply, style);
        // Shows that the style really took effect. The comparison of trees below could not tell,
        // since a reply written without references reads back the same.
        if (style.MultiRef) {
            EXPECT_THAT(Str(xml), HasSubstr("href=\"#"));
        }
        if (style.Schema1999) {
            EXPECT_THAT(Str(xml), HasSubstr("xsi:null=\"1\""));
        }
        EXPECT_THAT(Str(xml), HasSubstr(("<" + style.EnvelopePrefix + ":Envelope").toStdString()));
        const TSoapMessage got = ReadReply(xml);
        EXPECT_EQ(got.Operation, "GetSessionsResponse");
        EXPECT_EQ(got.Namespace, NsTrading);
        // The expected tree does not depend on the style, so references, prefixes and schema years
        // must leave no trace in what the reader returns.
        QList<TSoapNode> want = RichParts();
        want.back() = TSoapNode::Array("Paths", QLatin1String(NsEncoding), "Array", QLatin1String(NsXsd2001),
                                       "string", {TSoapNode::String("item", "a"), TSoapNode::String("item", "b")});
        EXPECT_EQ(Dump(got.Parts).toStdString(), Dump(want).toStdString()) << Str(xml);
    }
}

namespace {

// Declares just the envelope and xsi prefixes, so the content has to declare any other prefix it
// uses. There is no XML declaration either, so the raw bytes put in by the tests are read as
// UTF-8.
QByteArray Wrap(const QByteArray& bodyContent)
{
    return "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><SOAP-ENV:Body>" +
           bodyContent + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

// A depth of 2 gives <a><a>1</a></a> inside m:R. The envelope, the Body and m:R add three more
// levels around it.
QByteArray Nested(int depth)
{
    QByteArray open, close;
    for (int i = 0; i < depth; ++i) {
        open += "<a>";
        close.prepend("</a>");
    }
    return Wrap("<m:R xmlns:m=\"urn:x\">" + open + "1" + close + "</m:R>");
}

} // namespace

TEST(SoapReply, BadInputGivesAClearError)
{
    // The base for the damaged variants. The closing envelope tag is exactly 20 characters long,
    // so cutting 20 leaves complete tags with the envelope still open, while cutting 5 stops in
    // the middle of that tag. Both must be reported as incomplete and not as malformed.
    const QByteArray good = Wrap("<m:GetTimeResponse xmlns:m=\"urn:x\"><return>1</return></m:GetTimeResponse>");
    // Want is a fragment of the message, so the rest of the wording may change freely. In the
    // attribute case 160001 elements with five attributes make 800005 attributes, while the
    // elements stay fewer than the 200001 of the case before it, so the attribute limit is the one
    // that must answer.
    struct TCase {
        const char* Label;
        QByteArray Xml;
        const char* Want;
    } cases[] = {
        {"empty", "", "is empty"},
        {"blank", " \r\n ", "is empty"},
        {"html", "<html><body>Service Unavailable</body></html>", "is no SOAP envelope"},
        {"not xml", "Internal error", "is no well-formed XML"},
        {"mismatched tags", Wrap("<m:R xmlns:m=\"urn:x\"><a></b></m:R>"), "is no well-formed XML"},
        {"undeclared prefix", Wrap("<q:R/>"), "is no well-formed XML"},
        {"truncated", good.left(good.size() - 20), "is incomplete"},
        {"SOAP 1.2", "<e:Envelope xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\"><e:Body/></e:Envelope>",
         "is no SOAP 1.1 envelope"},
        {"no body", "<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\"><e:Header/></e:Envelope>",
         "has no SOAP Body"},
        {"empty body", Wrap(""), "has an empty SOAP Body"},
        {"missing id", Wrap("<m:R xmlns:m=\"urn:x\"><return href=\"#9\"/></m:R>"), "\"#9\" that it does not contain"},
        {"cycle", Wrap("<m:R xmlns:m=\"urn:x\"><return href=\"#1\"/></m:R><s id=\"1\"><next href=\"#1\"/></s>"),
         "\"#1\" that contains itself"},
        {"outside ref", Wrap("<m:R xmlns:m=\"urn:x\"><return href=\"http://h/x\"/></m:R>"), "outside the message"},
        {"dtd", "<!DOCTYPE e [<!ENTITY x \"y\">]>" + good, "document type declaration"},
        {"too deep", Nested(MaxNestingDepth + 5), "nested too deeply"},
        {"doctype without a subset", "<!DOCTYPE e SYSTEM \"file:///etc/passwd\">" + good, "document type declaration"},
        {"truncated in a tag", good.left(good.size() - 5), "is incomplete"},
        {"text after the envelope", good + "x", "is no well-formed XML"},
        {"text before the envelope", "x" + good, "is no well-formed XML"},
        {"two envelopes", good + good, "is no well-formed XML"},
        {"undeclared attribute prefix", Wrap("<m:R xmlns:m=\"urn:x\"><return q:type=\"x\"/></m:R>"),
         "is no well-formed XML"},
        {"no UTF-8", Wrap("<m:R xmlns:m=\"urn:x\"><return>\xC3(</return></m:R>"), "is no well-formed XML"},
        {"overlong UTF-8", Wrap("<m:R xmlns:m=\"urn:x\"><return>\xC0\xAF</return></m:R>"), "is no well-formed XML"},
        {"UTF-8 of a surrogate", Wrap("<m:R xmlns:m=\"urn:x\"><return>\xED\xA0\x80</return></m:R>"),
         "is no well-formed XML"},
        {"unknown encoding", "<?xml version=\"1.0\" encoding=\"x-none\"?>" + good, "is unknown"},
        {"too many elements", Wrap("<m:R xmlns:m=\"urn:x\">" + QByteArray("<a/>").repeated(200001) + "</m:R>"),
         "too many elements"},
        {"too many attributes", Wrap("<m:R xmlns:m=\"urn:x\">" + QByteArray("<a b='' c='' d='' e='' f=''/>").repeated(160001) + "</m:R>"),
         "too many attributes"},
    };
    for (const TCase& c : cases)
        EXPECT_THAT(ReplyError(c.Xml).toStdString(), HasSubstr(c.Want)) << c.Label;
    // The other side of the depth limit: with the three enclosing levels this is MaxNestingDepth -
    // 5 deep and has to be read. The refused case above comes to MaxNestingDepth + 8.
    EXPECT_NO_THROW(ReadReply(Nested(MaxNestingDepth - 8)));
}

// Text is decoded sixteen bytes at a time while it is ASCII and in runs of two-byte forms:
// every form at every place around those blocks reads as Qt reads it, and each broken form
// is refused wherever it falls.
TEST(SoapReply, Utf8TextAtEveryOffsetOfItsBlocks)
{
    const QByteArray forms[] = {"\xD0\x9B\xD0\xB5\xD1\x81", "\xC2\xA0", "\xE2\x82\xAC", "\xF0\x9F\x8C\xB2",
                                "\xDF\xBF\xE0\xA0\x80"};
    const QByteArray broken[] = {"\xC3(", "\xC0\xAF", "\xC1\xBF", "\xD0", "\xD0\xB5\xD0", "\xD0\xB5\x80",
                                 "\xED\xA0\x80", "\xF5\x80\x80\x80", "\xE0\x80\xAF", "\xFF"};
    // Leads of 0 to 34 bytes move the tested form across two whole blocks of sixteen and a little
    // beyond. The tails end the text at once, after one byte, just short of a block and just past
    // one. With 5 good and 10 broken forms this makes 35 * 4 * 15 = 2100 replies.
    for (int before = 0; before <= 34; ++before) {
        for (int after : {0, 1, 15, 17}) {
            const QByteArray lead(before, 'a'), tail(after, 'z');
            for (const QByteArray& f : forms) {
                // The form stands twice in a row, so the decoder also has to go from one
                // multi-byte form straight into the next.
                const QByteArray text = lead + f + f + tail;
                const TSoapMessage m = ReadReply(Wrap("<m:R xmlns:m=\"urn:x\"><return>" + text + "</return></m:R>"));
                EXPECT_EQ(m.RequiredPart("return").AsString(), QString::fromUtf8(text)) << before << " " << after;
            }
            for (const QByteArray& b : broken) {
                // A valid two-byte form comes first, so the fault is met inside a run of such
                // forms and not just after ASCII. With an empty tail the next byte is the "<" of
                // the closing tag, which an unfinished form must not swallow.
                const QByteArray text = lead + "\xD0\xBB" + b + tail;
                EXPECT_THAT(ReplyError(Wrap("<m:R xmlns:m=\"urn:x\"><return>" + text + "</return></m:R>")).toStdString(),
                            HasSubstr("is no well-formed XML"))
                    << before << " " << after << " " << b.toHex().toStdString();
            }
        }
    }
}

// One start tag with a great many attributes (a hostile reply once took minutes to parse).
TEST(SoapReply, ManyAttributesOnOneElementAreRead)
{
    QByteArray attributes;
    // The names a0 to a199999 are all different, since XML forbids a repeated attribute. Comparing
    // each new name with all earlier ones would take about 20 billion comparisons.
    for (int i = 0; i < 200000; ++i)
        attributes += " a" + QByteArray::number(i) + "=\"\"";
    const TSoapMessage m = ReadReply(Wrap("<m:R xmlns:m=\"urn:x\"><return" + attributes + ">7</return></m:R>"));
    EXPECT_EQ(m.RequiredPart("return").AsInt(), 7);
}

TEST(SoapReply, RepliesInOtherEncodings)
{
    const QString body = QStringLiteral("<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\"><e:Body>"
                                        "<m:R xmlns:m=\"urn:x\"><return>Лес &amp; поле</return></m:R></e:Body></e:Envelope>");
    // This variant has no XML declaration, so the byte order mark is the one sign of its encoding.
    // The mark is the little-endian one and utf16() gives the host's byte order, so the two agree
    // on a little-endian machine.
    QByteArray utf16("\xFF\xFE");
    // QString counts 16-bit units, hence twice the size in bytes.
    utf16 += QByteArray(reinterpret_cast<const char*>(body.utf16()), body.size() * 2);
    // Here the declaration names the encoding and there is no mark, so the reader has to find the
    // name before it can decode the Cyrillic text.
    const QByteArray cp1251 = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>" + QStringEncoder("windows-1251").encode(body);
    const QByteArray bom = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + body.toUtf8();
    for (const QByteArray& xml : {utf16, cp1251, bom})
        EXPECT_EQ(ReadReply(xml).RequiredPart("return").AsString(), QStringLiteral("Лес & поле")) << Str(xml);
}

TEST(SoapReply, ReferencesThatMultiplyAreBounded)
{
    // Ten references to a value holding ten references to ... : a small text that would
    // expand to a billion values.
    QByteArray values;
    // Levels 0 to 8 each point ten times at the level below, and level 9 is the leaf added after
    // the loop. No value contains itself, so this is not the cycle error: the expansion has to be
    // counted and stopped.
    for (int level = 0; level < 9; ++level) {
        values += "<v id=\"" + QByteArray::number(level) + "\">";
        for (int i = 0; i < 10; ++i)
            values += "<i href=\"#" + QByteArray::number(level + 1) + "\"/>";
        values += "</v>";
    }
    values += "<v id=\"9\">leaf</v>";
    EXPECT_THAT(ReplyError(Wrap("<m:R xmlns:m=\"urn:x\"><return href=\"#0\"/></m:R>" + values)).toStdString(),
                HasSubstr("too many values"));
}

TEST(SoapReply, HugeReplyIsRefused)
{
    QByteArray huge = Wrap("<m:R xmlns:m=\"urn:x\"><return>");
    // The filler alone is MaxReplyBytes long, so the markup around it takes the reply over the
    // limit. The wanted error is about size and not about the XML, so the length must be looked at
    // before the parser can complain.
    huge += QByteArray(MaxReplyBytes, 'x');
    huge += "</return></m:R></SOAP-ENV:Body></SOAP-ENV:Envelope>";
    EXPECT_THAT(ReplyError(huge).toStdString(), HasSubstr("too large"));
}

TEST(SoapReply, MissingPartNamesTheOperationAndThePart)
{
    // A response without parts is a valid reply, so reading it succeeds. The absence shows when a
    // part is asked for: Part() returns null, RequiredPart() throws.
    const TSoapMessage m = ReadReply(Wrap("<m:GetTimeResponse xmlns:m=\"urn:x\"/>"));
    EXPECT_EQ(m.Part("return"), nullptr);
    try {
        m.RequiredPart("return");
        ADD_FAILURE();
    } catch (const ESOAPDomConvertError& e) {
        // The whole message is compared. It quotes the operation as the reply names it, with the
        // "Response" ending.
        EXPECT_EQ(e.Message(), "The reply to \"GetTimeResponse\" carries no \"return\"");
    }
}

TEST(SoapNode, TypedReads)
{
    // The type is left empty, so these reads depend on the text alone.
    auto s = [](const char* text) { return TSoapNode::MakeScalar("P", {}, {}, text); };
    EXPECT_EQ(s(" -85 ").AsInt(), -85);
    // The value does not fit in 32 bits, so AsInt() has to return a wider integer.
    EXPECT_EQ(s("9000000000").AsInt(), 9000000000LL);
    EXPECT_TRUE(s("true").AsBool());
    EXPECT_TRUE(s("1").AsBool());
    EXPECT_FALSE(s("false").AsBool());
    EXPECT_FALSE(s("0").AsBool());
    EXPECT_DOUBLE_EQ(s("1234.5").AsDouble(), 1234.5);
    EXPECT_DOUBLE_EQ(s("-1E3").AsDouble(), -1000.0);
    // The shortest text that still gives the same number is expected, not the long decimal
    // expansion of the binary value.
    EXPECT_EQ(TSoapNode::Double("D", 0.1).Text(), "0.1");
    EXPECT_EQ(TSoapNode::Double("D", 1e300).AsDouble(), 1e300);
    // Malformed text must throw and not read as zero or false. The empty string is among the
    // cases, so an empty element is no number and no boolean either.
    for (const char* bad : {"", "12a", "1,5", "yes"}) {
        EXPECT_THROW(s(bad).AsInt(), ESOAPDomConvertError) << bad;
        EXPECT_THROW(s(bad).AsBool(), ESOAPDomConvertError) << bad;
    }
    EXPECT_THROW(s("1,5").AsDouble(), ESOAPDomConvertError);
    try {
        s("x").AsInt();
    } catch (const ESOAPDomConvertError& e) {
        EXPECT_THAT(e.Message().toStdString(), HasSubstr("\"P\""));
    }
    // A struct has no text of its own, so asking for it is an error. An empty scalar differs: it
    // reads as an empty string.
    const TSoapNode st = TSoapNode::Struct("S", {}, {}, {});
    EXPECT_THROW(st.AsString(), ESOAPDomConvertError);
}
