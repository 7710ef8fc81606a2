/*
 * Carries one request frame to the crypto service and one reply frame back, and converts the
 * Base64 and time texts such frames need. SendRequstAndReciveResponse drives an exchange in a
 * fixed order: reset the last reply, check the frame size, connect, send, read through
 * ReceiveCSFrame, close. The stages share m_clientSocket, where -1 means none, and report plain
 * success or failure; the driver picks the text. The converters hold no state: the Base64 ones
 * turn exceptions into an error text, while the date parser lets Exception through to its caller.
 */
#include "signature/dvnWinsockNetworkManager.h"

#include "platform/Exception.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cxxabi.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <typeinfo>
#include <unistd.h>

namespace {

const QString KConnectFailed = QStringLiteral("Winsock НЕ удалось установить связь с CryptoServise");
const QString KSendFailed = QStringLiteral("НЕ удалось передать пакет CryptoServise");
const QString KReceiveFailed = QStringLiteral("НЕ удалось получить пакет от CryptoServise");
const QString KStreamReadFailed = QStringLiteral("Ошибка при считывании потока");

using TClock = std::chrono::steady_clock;

// Milliseconds left until the deadline for poll(); -1 waits without end.
int RemainingMs(bool bounded, TClock::time_point deadline)
{
    if (!bounded)
        return -1;
    // Computed anew before each poll(), so signals and small reads do not extend the deadline.
    // Less than 1 ms left gives 0: poll() then still reports data that has already arrived, but
    // does not wait.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now()).count();
    return left > 0 ? static_cast<int>(std::min<long long>(left, 0x7FFFFFFF)) : 0;
}

QString ExceptionText(const std::exception& e)
{
    int status = 0;
    // __cxa_demangle allocates the name with malloc, so it is released with free, after the
    // QString has copied it. On failure the raw type name is used.
    char* name = abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status);
    const QString className = QString::fromLatin1(status == 0 && name ? name : typeid(e).name());
    std::free(name);
    const auto* own = dynamic_cast<const Exception*>(&e);
    return QStringLiteral("Тип ошибки ") + className + QStringLiteral(": ") +
           (own ? own->Message() : QString::fromLocal8Bit(e.what()));
}

} // namespace

// ---------------------------------------------------------------- TWinsockNetworkManager

TWinsockNetworkManager::TWinsockNetworkManager(const QString& host, int32_t port, uint32_t timeoutForSendInSec,
                                               uint32_t timeoutForReciveInSec)
    : m_host(host.toLatin1()), m_port(port), m_dwSendTimeout(timeoutForSendInSec * 1000),
      m_dwReciveTimeout(timeoutForReciveInSec * 1000)
{
}

TWinsockNetworkManager::~TWinsockNetworkManager()
{
    Close();
}

bool TWinsockNetworkManager::SendRequstAndReciveResponse(uint8_t bExpectedPackage, const ByteArray& bufForSend,
                                                         int64_t sizeBufForSend, QString& AErrorMessage)
{
    AErrorMessage.clear();
    // The earlier reply is dropped first, so after a failed exchange SizeXmlBufferFromCS gives 0,
    // not an old size.
    m_recivXmlBuffer.clear();
    m_sizeRecivXmlBuffer = 0;
    // A frame the 32-bit length cannot describe would reach the service with a wrong
    // length: refuse it before connecting.
    if (sizeBufForSend < 5 || sizeBufForSend > CSMaxFrameLength || sizeBufForSend > bufForSend.size()) {
        // Five bytes, the code and the length field, are the least a frame can have. The last test
        // keeps SendAll from reading past the buffer's end.
        AErrorMessage = KSendFailed;
        return false;
    }
    if (!Connect()) {
        // Connect can fail with the socket already open and leaves closing it to this method.
        Close();
        AErrorMessage = KConnectFailed;
        return false;
    }
    // A 0x60 error report also counts as success and its code is not passed on, so the caller has
    // to tell it from the XML. If a reply breaks off midway the buffer may hold part of it, but
    // SizeXmlBufferFromCS stays 0.
    bool ok = SendAll(bufForSend.constData(), sizeBufForSend);
    if (!ok)
        AErrorMessage = KSendFailed;
    else if ((ok = ReceiveCSFrame(m_clientSocket, bExpectedPackage, m_dwReciveTimeout, m_recivXmlBuffer)))
        m_sizeRecivXmlBuffer = static_cast<int32_t>(m_recivXmlBuffer.size());
    else
        AErrorMessage = KReceiveFailed;
    Close();
    return ok;
}

bool TWinsockNetworkManager::Connect()
{
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    // Only a dotted address: a host name is not resolved.
    if (m_port <= 0 || m_port > 0xFFFF || inet_pton(AF_INET, m_host.constData(), &addr.sin_addr) != 1)
        return false;
    addr.sin_port = htons(static_cast<uint16_t>(m_port));

    m_clientSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_clientSocket < 0)
        return false;
    // The send time-out bounds the connect too, so an unanswering address cannot hold the
    // caller for the system's minutes.
    if (::connect(m_clientSocket, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        if (errno != EINPROGRESS)
            return false;
        const bool bounded = m_dwSendTimeout != 0;
        const TClock::time_point deadline = TClock::now() + std::chrono::milliseconds(m_dwSendTimeout);
        pollfd p{m_clientSocket, POLLOUT, 0};
        int r;
        while ((r = ::poll(&p, 1, RemainingMs(bounded, deadline))) < 0 && errno == EINTR) {
        }
        if (r <= 0)
            return false;
        // poll() reports the socket writable after a failed connect as well, so the outcome has to
        // be read from SO_ERROR.
        int err = 0;
        socklen_t len = sizeof err;
        if (::getsockopt(m_clientSocket, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0)
            return false;
    }
    // Back to blocking, because SendAll relies on send() waiting for room. On a non-blocking
    // socket a full send buffer would end the transfer with EAGAIN.
    const int flags = ::fcntl(m_clientSocket, F_GETFL);
    if (flags < 0 || ::fcntl(m_clientSocket, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return false;
    return true;
}

bool TWinsockNetworkManager::SendAll(const char* data, int64_t size)
{
    // Seconds and microseconds: 30000 ms gives 30 and 0. Zero in both means no limit, and the
    // limit holds for each send() call.
    timeval tv{static_cast<time_t>(m_dwSendTimeout / 1000), static_cast<suseconds_t>((m_dwSendTimeout % 1000) * 1000)};
    if (::setsockopt(m_clientSocket, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv) != 0)
        return false;
    int64_t sent = 0;
    while (sent < size) {
        // MSG_NOSIGNAL: a service that went away is a failed send, not a killed process.
        const ssize_t n = ::send(m_clientSocket, data + sent, static_cast<size_t>(size - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += n;
    }
    return true;
}

void TWinsockNetworkManager::Close()
{
    // The -1 left behind makes a second call, such as the destructor's after a finished exchange,
    // do nothing instead of closing a reused descriptor number.
    if (m_clientSocket < 0)
        return;
    ::shutdown(m_clientSocket, SHUT_RD);
    ::close(m_clientSocket);
    m_clientSocket = -1;
}

bool ReceiveCSFrame(int socket, uint8_t bExpectedPackage, uint32_t timeoutMs, ByteArray& xml)
{
    // The receive time-out bounds the whole reply, so a service that trickles bytes cannot
    // hold the caller for ever.
    const bool bounded = timeoutMs != 0;
    const TClock::time_point deadline = TClock::now() + std::chrono::milliseconds(timeoutMs);
    // Fills exactly count bytes or fails. TCP may deliver a frame in pieces of any size, and one
    // deadline covers all calls together.
    auto readExactly = [&](char* into, int64_t count) {
        int64_t got = 0;
        while (got < count) {
            pollfd p{socket, POLLIN, 0};
            const int r = ::poll(&p, 1, RemainingMs(bounded, deadline));
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                return false;
            const ssize_t n = ::recv(socket, into + got, static_cast<size_t>(count - got), 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            got += n;
        }
        return true;
    };

    unsigned char head[5];
    // The code is read and checked alone, so a wrong first byte fails at once instead of waiting
    // for a length that may never come.
    if (!readExactly(reinterpret_cast<char*>(head), 1))
        return false;
    if (head[0] != bExpectedPackage && head[0] != CSPackageError)
        return false;
    if (!readExactly(reinterpret_cast<char*>(head + 1), 4))
        return false;
    // Built byte by byte, so the machine's byte order does not matter: 10 27 00 00 gives 0x2710,
    // 10000 bytes. The casts precede the shifts because a byte of 0x80 or more shifted by 24 would
    // overflow an int.
    const uint32_t length = uint32_t(head[1]) | uint32_t(head[2]) << 8 | uint32_t(head[3]) << 16 |
                            uint32_t(head[4]) << 24;
    if (length == 0 || length > CSMaxReplyLength)
        return false;
    // If the read below fails, xml keeps this size with incomplete content, so it counts only when
    // the result is true.
    xml.resize(static_cast<qsizetype>(length));
    return readExactly(xml.data(), length);
}

// ---------------------------------------------------------------- TBase64Converter

bool TBase64Converter::EncodePointerToBase64(const void* Input, uint32_t dwLength, QList<char16_t>& szBase64StringZ,
                                             QString& AErrorMessage)
{
    AErrorMessage.clear();
    try {
        // fromRawData only points at the input; toBase64 makes the copy. Three input bytes give
        // four characters, five elements with the closing zero.
        const QByteArray encoded =
            QByteArray::fromRawData(static_cast<const char*>(Input), static_cast<qsizetype>(dwLength)).toBase64();
        szBase64StringZ.clear();
        szBase64StringZ.reserve(encoded.size() + 1);
        for (char c : encoded)
            szBase64StringZ.append(static_cast<char16_t>(c));
        szBase64StringZ.append(u'\0');
        return true;
    } catch (const std::exception& e) {
        AErrorMessage = ExceptionText(e);
        return false;
    }
}

bool TBase64Converter::EncodeMemoryStreamToBase64(const QByteArray& InputMemoryStream, QString& szOutBase64String,
                                                  QString& AErrorMessage)
{
    AErrorMessage.clear();
    try {
        if (InputMemoryStream.isEmpty()) {
            AErrorMessage = KStreamReadFailed;
            return false;
        }
        szOutBase64String = QString::fromLatin1(InputMemoryStream.toBase64());
        return true;
    } catch (const std::exception& e) {
        AErrorMessage = ExceptionText(e);
        return false;
    }
}

bool TBase64Converter::EncodeFileToBase64(const QString& strInPathToFie, QString& szOutBase64String,
                                          QString& AErrorMessage)
{
    AErrorMessage.clear();
    try {
        if (!QFileInfo(strInPathToFie).isFile()) {
            AErrorMessage = QStringLiteral("Файл ") + strInPathToFie + QStringLiteral(" не найден");
            return false;
        }
        QFile file(strInPathToFie);
        if (!file.open(QIODevice::ReadOnly))
            throw Exception(QStringLiteral("Не удалось открыть файл ") + strInPathToFie);
        return EncodeMemoryStreamToBase64(file.readAll(), szOutBase64String, AErrorMessage);
    } catch (const std::exception& e) {
        AErrorMessage = ExceptionText(e);
        return false;
    }
}

bool TBase64Converter::DecodeMemoryStreamFromBase64(const QByteArray& InputMemoryStream,
                                                    QByteArray& OutputMemoryStream, QString& AErrorMessage)
{
    AErrorMessage.clear();
    try {
        // The padding is filtered out too, and fromBase64 does without it: "TWE=" becomes "TWE"
        // and decodes to the two bytes "Ma".
        QByteArray clean;
        clean.reserve(InputMemoryStream.size());
        for (char c : InputMemoryStream)
            if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/')
                clean.append(c);
        // Adds to what OutputMemoryStream already holds; a caller that wants only this result
        // passes it empty.
        OutputMemoryStream.append(QByteArray::fromBase64(clean));
        return true;
    } catch (const std::exception& e) {
        AErrorMessage = ExceptionText(e);
        return false;
    }
}

// ---------------------------------------------------------------- TTimeManager

namespace {

QString TimeText(TDateTime value, bool bounded, QChar timeSeparator)
{
    int y, mo, d, h, mi, s, ms;
    DecodeDate(value, y, mo, d);
    DecodeTime(value, h, mi, s, ms);
    // Outside the bounds the whole value moves to the nearest limit: any moment of 2128 becomes
    // 2127-12-31T23:59:59Z. Changing the year alone could form a date that does not exist, such as
    // 29 February 2127.
    if (bounded && y < 2000) {
        y = 2000, mo = 1, d = 1, h = 0, mi = 0, s = 0;
    } else if (bounded && y >= 2128) {
        y = 2127, mo = 12, d = 31, h = 23, mi = 59, s = 59;
    }
    const auto n = [](int v) { return QString::number(v); };
    return n(y) + u'-' + n(mo) + u'-' + n(d) + u'T' + n(h) + timeSeparator + n(mi) + timeSeparator + n(s) + u'Z';
}

} // namespace

QString TTimeManager::FormattedTimeForCS(TDateTime dataTime)
{
    return TimeText(dataTime, true, u':');
}

QString TTimeManager::ConvertWithoutColon(TDateTime dataTime)
{
    return TimeText(dataTime, false, u'_');
}

TDateTime TTimeManager::ConvertDateTimeStringToTDateTime(const QString& strDateTime, const QString& ADateFormat)
{
    if (strDateTime.isEmpty())
        return 0;
    QString text = strDateTime;
    // The T and the closing Z are removed without any time zone shift: "2024-3-5T9:7:4Z" is
    // matched as "2024-3-5 9:7:4".
    const qsizetype t = text.indexOf(u'T');
    if (t >= 0)
        text[t] = u' ';
    if (text.endsWith(u'Z'))
        text.chop(1);
    // Each date part accepts up to four digits because one pattern serves both orders. Ranges are
    // left to TryEncodeDate and TryEncodeTime, which refuse month 13 or hour 25.
    static const QRegularExpression re(
        QStringLiteral("^\\s*([0-9]{1,4})-([0-9]{1,4})-([0-9]{1,4})(?:\\s+([0-9]{1,2}):([0-9]{1,2})(?::([0-9]{1,2}))?)?\\s*$"));
    const QRegularExpressionMatch m = re.match(text);
    const QString bad = QStringLiteral("'%1' is not a valid date and time").arg(strDateTime);
    if (!m.hasMatch())
        throw Exception(bad);
    // Only the format's first letter decides: with "dd-mm-yyyy", "5-3-2024" gives day 5 and year
    // 2024. The month is the middle part either way.
    const bool dayFirst = ADateFormat.startsWith(u'd', Qt::CaseInsensitive);
    const int a = m.captured(1).toInt(), b = m.captured(2).toInt(), c = m.captured(3).toInt();
    const int year = dayFirst ? c : a, day = dayFirst ? a : c;
    TDateTime date = 0, time = 0;
    if (!TryEncodeDate(year, b, day, date))
        throw Exception(bad);
    if (m.hasCaptured(4) && !TryEncodeTime(m.captured(4).toInt(), m.captured(5).toInt(),
                                           m.hasCaptured(6) ? m.captured(6).toInt() : 0, 0, time))
        throw Exception(bad);
    return date + time;
}
