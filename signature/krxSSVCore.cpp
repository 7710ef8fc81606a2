#include "signature/krxSSVCore.h"

#include "platform/Exception.h"

namespace {

const QString KEmptyText = QStringLiteral("Нельзя подписывать пустые файлы");
const QString KNoBackEnd =
    QStringLiteral("Подписание недоступно: в этой сборке нет библиотеки электронной цифровой подписи");

} // namespace

TCertEncodedData TContainerInfo::CertData() const
{
    TCertEncodedData d;
    if (!FCertContData.isEmpty()) {
        d.IsAvailable = true;
        d.CertName = CertContName;
        d.CertEncodedData = FCertContData;
    } else if (!FCertStorData.isEmpty()) {
        d.IsAvailable = true;
        d.CertName = CertStorName;
        d.CertEncodedData = FCertStorData;
    }
    return d;
}

void TContainerInfo::LoadCertAsCertCont(const QByteArray& buffer)
{
    if (!buffer.isEmpty())
        FCertContData = buffer;
}

void TContainerInfo::LoadCertAsCertStor(const QByteArray& buffer)
{
    if (!buffer.isEmpty())
        FCertStorData = buffer;
}

TSimpleSignVerify::TSimpleSignVerify(QObject* owner) : QObject(owner) {}

TSimpleSignVerify::~TSimpleSignVerify() = default;

void TSimpleSignVerify::GetContainerList(TContainerList& slContainerList, TSignContainerList)
{
    // No back end: no key container and no crypto-service certificate can be listed.
    slContainerList.clear();
}

void TSimpleSignVerify::SignByCont(const TContainerInfo* AContainerInfo, const QString&, const QByteArray& ATextStream,
                                   QByteArray&, TCertInfo*, TDateTime)
{
    if (!AContainerInfo)
        throw Exception(QStringLiteral("Не задан контейнер ключа для подписания"));
    if (ATextStream.isEmpty())
        throw Exception(KEmptyText);
    throw Exception(KNoBackEnd);
}

void TSimpleSignVerify::SignByIDCard(const QByteArray& ATextStream, QString& AEncodedSignature, int& AProviderType,
                                     TDateTime)
{
    AEncodedSignature.clear();
    if (ATextStream.isEmpty())
        throw Exception(KEmptyText);
    AProviderType = ProviderTypeIDCard;
    throw Exception(KNoBackEnd);
}

bool TSimpleSignVerify::EncodeMIME(const QByteArray& InStream, QString& Str64)
{
    Str64 = QString::fromLatin1(InStream.toBase64());
    return true;
}

void AddProviderTypePrefix(QString& text, int providerType)
{
    text.prepend(QString::number(providerType) + QStringLiteral("!!!"));
}
