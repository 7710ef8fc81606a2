#pragma once
// The lowest layer of the crypto-service client: one request frame out, one reply frame
// in, over a TCP connection of its own; plus the Base64 and time texts every request needs.
//
// A frame: the operation code (one byte), the XML's length N (32-bit little-endian), then
// N bytes of UTF-8 XML.
#include "platform/DateTime.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

using ByteArray = QByteArray;

// Operation codes of the frames.
inline constexpr uint8_t CSPackageError = 0x60;             // error report (reply only)
inline constexpr uint8_t CSPackageCertificateList = 0x61;   // privateKeysEnumeration
inline constexpr uint8_t CSPackageSign = 0x62;
inline constexpr uint8_t CSPackageVerify = 0x63;
inline constexpr uint8_t CSPackageEnvelop = 0x64;           // envelopSubscriber
inline constexpr uint8_t CSPackageCreateIAP = 0x65;

// A reply may declare at most this many bytes; a larger one fails before anything is
// allocated for it.
inline constexpr uint32_t CSMaxReplyLength = 64u * 1024 * 1024;
// A frame must fit the 32-bit length field as a signed number.
inline constexpr int64_t CSMaxFrameLength = 0x7FFFFFFF;

class TWinsockNetworkManager {
public:
    // Time-outs in seconds (0: none). Nothing is opened yet.
    TWinsockNetworkManager(const QString& host, int32_t port, uint32_t timeoutForSendInSec,
                           uint32_t timeoutForReciveInSec);
    ~TWinsockNetworkManager();
    TWinsockNetworkManager(const TWinsockNetworkManager&) = delete;
    TWinsockNetworkManager& operator=(const TWinsockNetworkManager&) = delete;

    // One whole exchange. True when a reply frame with the expected code (or 0x60) was
    // received; otherwise false with the Russian text in AErrorMessage.
    bool SendRequstAndReciveResponse(uint8_t bExpectedPackage, const ByteArray& bufForSend, int64_t sizeBufForSend,
                                     QString& AErrorMessage);

    // The reply's XML, read after a successful exchange.
    const ByteArray& XmlBufferFromCS() const { return m_recivXmlBuffer; }
    int32_t SizeXmlBufferFromCS() const { return m_sizeRecivXmlBuffer; }

private:
    int m_clientSocket = -1;
    QByteArray m_host;           // dotted IPv4 address
    int32_t m_port = 0;
    uint32_t m_dwSendTimeout = 0;    // milliseconds
    uint32_t m_dwReciveTimeout = 0;  // milliseconds
    ByteArray m_recivXmlBuffer;
    int32_t m_sizeRecivXmlBuffer = 0;

    bool Connect();
    bool SendAll(const char* data, int64_t size);
    void Close();
};

// Reads one reply frame from a connected socket: the code must be bExpectedPackage or
// 0x60, the length 1 .. CSMaxReplyLength, and the whole reply must arrive within
// timeoutMs (0: no limit). On success xml holds the document; bytes after it stay unread.
bool ReceiveCSFrame(int socket, uint8_t bExpectedPackage, uint32_t timeoutMs, ByteArray& xml);

// Base64 of the standard alphabet with "=" padding and no line breaks. Every operation
// returns false with a text on failure and lets no exception escape.
class TBase64Converter {
public:
    // dwLength bytes at Input; szBase64StringZ ends with one zero character.
    bool EncodePointerToBase64(const void* Input, uint32_t dwLength, QList<char16_t>& szBase64StringZ,
                               QString& AErrorMessage);
    // The whole stream; an empty one fails with "Ошибка при считывании потока".
    bool EncodeMemoryStreamToBase64(const QByteArray& InputMemoryStream, QString& szOutBase64String,
                                    QString& AErrorMessage);
    bool EncodeFileToBase64(const QString& strInPathToFie, QString& szOutBase64String, QString& AErrorMessage);
    // Characters outside the alphabet (line breaks, blanks) are skipped.
    bool DecodeMemoryStreamFromBase64(const QByteArray& InputMemoryStream, QByteArray& OutputMemoryStream,
                                      QString& AErrorMessage);
};

class TTimeManager {
public:
    // Signing time of the requests: "2024-3-5T9:7:4Z", no leading zeros, the value written
    // as it is (the service reads it so) and kept within 2000-01-01 .. 2127-12-31 23:59:59.
    QString FormattedTimeForCS(TDateTime dataTime);
    // A date or date-time of the replies; ADateFormat "yyyy-mm-dd" or "dd-mm-yyyy". Empty
    // text gives 0; text that does not parse raises Exception.
    TDateTime ConvertDateTimeStringToTDateTime(const QString& strDateTime, const QString& ADateFormat);
    // As FormattedTimeForCS with "_" between the time fields and no bounds.
    QString ConvertWithoutColon(TDateTime dataTime);
};
