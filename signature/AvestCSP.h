#pragma once
// The call sequences of the Avest CSP messaging library: signing (one text or a batch in
// one session, the signer's attribute certificates attached), verification, and the import
// of an attribute certificate. Each closes what it opened on every path and raises the
// library's text (CheckAvestResult) for a failed call. The caller holds the library.
#include "platform/DateTime.h"
#include "signature/AvCryptMail.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

class TCertInfo;
struct TEDInfo;

// Signs text; signature receives the library's signed message. The attributes of the
// attribute certificates go into info when it is given.
void AvestSignSequence(const QByteArray& text, QByteArray& signature, TCertInfo* info);
// Signs every piece in one session, the attribute certificates on the first piece only;
// onSigned receives each signed message in turn (those before a failure stay delivered).
void AvestSignBatch(const QList<QByteArray>& pieces, const std::function<void(const QByteArray&)>& onSigned,
                    TCertInfo* info);
// Verifies a detached signature. withAttributeCertificates: read the attributes of the valid
// attribute certificates into info as well.
void AvestVerifySequence(const QByteArray& text, const QByteArray& signature, TEDInfo& EDInfo, TCertInfo* info,
                         bool withAttributeCertificates, TDateTime RevocationCheckingTime);
void AvestImportSequence(const QByteArray& certificate);
