// The signature component's hold on the Avest library and its operations through it.
#include "signature/krxSSVCore.h"

#include "signature/AvestCSP.h"
#include "signature/AvestLoader.h"

void TSimpleSignVerify::LoadAvest()
{
    if (FIsAvestExists && !FAvestDLLHandle)
        FAvestDLLHandle = AvestLoad();
}

bool TSimpleSignVerify::AvestLibraryLoaded() const
{
    return FAvestDLLHandle != nullptr;
}

void TSimpleSignVerify::SignByContAvest(const TContainerInfo&, const QByteArray& ATextStream,
                                        QByteArray& ASignatureStream, TCertInfo* ACertificateInfo)
{
    // The library signs with its own key store: neither the container nor the password goes to it.
    AvestSignSequence(ATextStream, ASignatureStream, ACertificateInfo);
}

void TSimpleSignVerify::SignStringArrayByAvest(const TContainerInfo&, const QList<QByteArray>& ATexts,
                                               TCertInfo* ACertificateInfo,
                                               const std::function<void(const QByteArray& ASignedMessage)>& add)
{
    AvestSignBatch(ATexts, add, ACertificateInfo);
}

void TSimpleSignVerify::ImportAvestAttrCertifiteByAvest(const QByteArray& ACertificate)
{
    AvestImportSequence(ACertificate);
}
