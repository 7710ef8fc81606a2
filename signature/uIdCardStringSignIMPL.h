#pragma once
// Signing with the ID card: the data's Base64 text goes to the local ID-card service, which
// has the card sign it (asking the user for the PIN) and answers with the signature or a
// result code.
#include <QString>

// The result code of a signature made.
inline constexpr int IdCardSuccessCode = 36864;   // 0x9000
// The code of a reply that names none.
inline constexpr int IdCardNoCode = -99;

class TIDCardOperation {
public:
    explicit TIDCardOperation(const QString& aIdCardReaderUrl) : fIdCardReaderUrl(aIdCardReaderUrl) {}

    // aSignature: the service's Base64 signature, unchanged. Raises an Exception with a
    // Russian text on every failure; a failure to reach the service passes as the
    // transport raised it.
    void SignStringIdCard(const QString& aData, QString& aSignature);

private:
    QString fIdCardReaderUrl;
};

// Signs aData (Base64) with the card through the service at aIdCardReaderUrl.
void SignStringByIdCard(const QString& aData, QString& aSignature, const QString& aIdCardReaderUrl);

// The signature a reply body carries; raises the reply's failure text otherwise.
QString IdCardSignatureFromReply(const QString& aResponse);

// The text of a result code other than IdCardSuccessCode.
QString IdCardErrorText(int code);
