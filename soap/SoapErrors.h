#pragma once
// Failures of a SOAP call. The texts are chosen so that the callers' text rules
// recognise them (status number, "time-out", "A connection with the server could not
// be established", "The connection with the server was reset", "text/xml").
#include "platform/Exception.h"

// An HTTP-level failure: an HTTP error status (StatusCode = the status, text
// "(404) Not Found"), or a failure of the connection itself (StatusCode = the curl code).
class ESOAPHTTPException : public Exception {
public:
    ESOAPHTTPException(QString message, int statusCode, bool isHttpStatus)
        : Exception(std::move(message)), FStatusCode(statusCode), FIsHttpStatus(isHttpStatus) {}
    int StatusCode() const noexcept { return FStatusCode; }
    // True when StatusCode is an HTTP status the server sent; false for a curl code.
    bool IsHttpStatus() const noexcept { return FIsHttpStatus; }

private:
    int FStatusCode;
    bool FIsHttpStatus;
};

// A SOAP Fault the server sent (also inside an HTTP 500). The message is the faultstring.
class ERemotableException : public Exception {
public:
    ERemotableException(QString faultCode, QString faultString, QString detail = {})
        : Exception(faultString), FFaultCode(std::move(faultCode)), FFaultString(std::move(faultString)),
          FDetail(std::move(detail)) {}
    const QString& FaultCode() const noexcept { return FFaultCode; }
    const QString& FaultString() const noexcept { return FFaultString; }
    const QString& Detail() const noexcept { return FDetail; }

private:
    QString FFaultCode, FFaultString, FDetail;
};

// A reply that is no usable SOAP message: malformed or truncated XML, no body, a missing
// part, a reply too large.
class ESOAPDomConvertError : public Exception {
public:
    using Exception::Exception;
};

// The call was cut short by its abort flag: nobody waits for its outcome any more.
class ESOAPAborted : public Exception {
public:
    ESOAPAborted() : Exception(QStringLiteral("The call was aborted")) {}
};
