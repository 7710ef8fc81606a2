#pragma once
// Texts of the cryptographic error codes, of a certificate chain's trust status and of a
// revocation reason, and the exception a failed cryptographic call raises.
#include "platform/Exception.h"

#include <QString>

#include <cstdint>

// A failed cryptographic call: the code, its symbolic name and, as the message, the code's
// Russian description.
class ECryptoError : public Exception {
public:
    explicit ECryptoError(const QString& message) : Exception(message) {}

    uint32_t ErrorCode = 0;
    QString ErrorMessage;   // symbolic name, e.g. "NTE_BAD_KEYSET"
};

// Revocation reasons with their X.509 reason codes (none is assigned to 7).
enum CRLReason : int {
    unspecified = 0,
    keyCompromise = 1,
    cACompromise = 2,
    affiliationChanged = 3,
    superseded = 4,
    cessationOfOperation = 5,
    certificateHold = 6,
    removeFromCRL = 8,
    privilegeWithdrawn = 9,
    aACompromise = 10,
};

// The calling thread's last cryptographic error code. Our PKCS#11/OpenSSL layer sets it
// before returning a failure, as the system's own calls set the thread's last error.
uint32_t GetLastCryptError();
void SetLastCryptError(uint32_t code);

// Does nothing for a non-zero result; for zero raises ECryptoError with the thread's last
// cryptographic error.
void CryptCheck(int32_t result);

// Name and Russian description of a code; a code outside the table gives the system-error
// text ("System Error.  Code: %d." CR LF and the system's message) for both.
QString CryptErrorName(uint32_t code);
QString CryptErrorDescription(uint32_t code);

// The texts of the set bits of a chain's error or information status, each ended by CR LF.
QString CertTrustErrorDescription(uint32_t status);
QString CertTrustInfoDescription(uint32_t status);

// "Сертификат или подпись была отозвана." CR LF "Причина : " and the reason; empty for a
// code that names no reason.
QString CRLReasonDescription(int reason);
