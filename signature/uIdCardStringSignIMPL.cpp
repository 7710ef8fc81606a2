/*
 * Gets a signature from the ID-card service and turns its reply into either the signature text or
 * an exception the user can read. SignStringByIdCard runs a short-lived TIDCardOperation, which
 * posts the data through TIdCardPostRequestManager and passes the reply text to
 * IdCardSignatureFromReply. There the result code decides first, and the signature is looked at
 * only after a success code. Other codes become texts through the table, while replies that cannot
 * be understood share IdCardNoSignatureText.
 */
#include "signature/uIdCardStringSignIMPL.h"

#include "platform/Exception.h"
#include "signature/uIdCardPostRequestManager.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>
#include <limits>
#include <optional>

namespace {

// One row of the table: From and To are both inclusive, so a single code has them equal. Text is
// UTF-8 and must be decoded as such.
struct TCodeText {
    int From;
    int To;
    const char* Text;
};

// The ID-card service's result codes (ranges share one text). Some texts hold no-break
// spaces, as the service's documentation writes them.
const TCodeText KCodeTexts[] = {
    {-1, -1, "Неверный PIN 2"},
    {1, 1, "Нет карты"},
    {100, 100, "Не удалось инициализировать TLS-соединение"},
    {201, 201, "Ошибка получения структуры EVP_MD"},
    {202, 202, "Ошибка инициализации ctx контекста дайджеста"},
    {203, 203, "Ошибка хеширования cnt байтов данных в d в контекст дайджеста ctx"},
    {204, 204, "Ошибка получения значения дайджеста из ctx и помещения его в md"},
    {205, 205,
     "Ошибка установки ctx контекста проверки для использования дайджеста с именем «mdname» и открытым ключом «pkey»"},
    {206, 206, "Ошибка хеширования cnt байт данных в d в контекст проверки ctx"},
    {207, 207, "Не удалось собрать сведения о СОК"},
    {208, 208, "Не удалось собрать сведения о cms-структуре"},
    {209, 209, "Не удалось создать структуру X509_STORE"},
    {210, 210, "Не удалось добавить СОК в структуру X509_STORE"},
    {211, 211, "Не удалось добавить CRL в структуру X509_STORE"},
    {212, 213,
     "Не удалось установить значение по умолчанию для соответствующих значений, используемых при проверке цепочки СОК"},
    {214, 214, "Не удалось вернуть указатель на указатель ASN1_OCTET_STRING, содержащий встроенный контент"},
    {215, 215, "Не удалось проверить cms-структуру"},
    {216, 216, "Не удалось проверить СОК"},
    {217, 217, "Не удалось вернуть все структуры CMS_SignerInfo, связанные со структурой signedData CMS"},
    {218, 218, "Не удалось получить структуру CMS_SignerInfo"},
    {219, 219, "Не удалось извлечь ЭЦП, связанную с si, в указателе на структуру ASN1_OCTET_STRING"},
    {801, 801, "Не получена команда на инициализацию"},
    {802, 802, "Пароль заблокирован навсегда"},
    {803, 803, "Не удалось отправить защищенную команду на терминал"},
    {804, 804, "Отменен ввод пароля"},
    {805, 805, "Пароль заблокирован"},
    {806, 806, "Отменен выбор СОК"},
    {807, 807, "Ошибка получения длины закодированной структуры szOID_RSA_signingTime"},
    {808, 808, "Ошибка получения закодированной структуры szOID_RSA_signingTime"},
    {809, 809, "Ошибка получения OID алгоритма хэширования"},
    {900, 900, "Не совпали данные ЭЦП и Scope_ПС"},
    {901, 901, "Нет базовой ЭЦП в cms-структуре"},
    {902, 902, "Не удалось проверить ЭЦП"},
    {903, 903, "ЭЦП вычислена позже, чем 300 с"},
    {904, 904, "Нет подписанных данных"},
    {905, 905, "Формат ЭЦП некорректен"},
    {906, 906, "Не удалось проверить ЭЦП"},
    {907, 907, "Не удалось проверить базовую ЭЦП"},
    {908, 909, "Не удалось прочитать данные с идентификационной карты (КТА)"},
    {910, 910, "Не удалось инициализировать протокол Bauth"},
    {911, 911, "Не удалось проверить СОК терминала"},
    {912, 912, "Не удалось отправить первое сообщение протокола Bauth"},
    {913, 913, "Не удалось отправить третье сообщение протокола Bauth"},
    {914, 914, "Ошибка одного из шагов терминала"},
    {915, 915, "Не удалось отправить защищенную команду на идентификационную карту (КТА)"},
    {916, 916, "Не удалось инициализировать engine"},
    {917, 917, "Не удалось прочитать данные с идентификационной карты (КТА)"},
    {918, 918, "Отменено подтверждение списка запрашиваемых разрешений"},
    {919, 926, "Не удалось загрузить CRL"},
    {927, 927, "Отменено подтверждение отсутствия роли в СОК"},
    {928, 929, "Не удалось загрузить открытый ключ"},
    {930, 930, "Не удалось создать"},
    {931, 931, "Некорректный пароль"},
    {932, 932, "Не удалось загрузить ключи с usb-токена"},
    {933, 933, "Не удалось получить сертификат из cms-структуры"},
    {934, 934, "Не удалось выработать ЭЦП"},
    {935, 935, "Не удалось загрузить СОК"},
    {936, 936, "Не удалось подписать хэш-значение"},
    {937, 937, "Не удалось инициализировать engine"},
    {938, 938, "Не удалось прочитать СОК терминала eSign с идентификационной карты (КТА)"},
    {939, 939, "Не удалось собрать сведения о cms-структуре"},
    {940, 943, "Не удалось найти роль в СОК"},
    {944, 944, "Не удалось получить СОК при шифровании"},
    {945, 945, "Не удалось расшифровать данные"},
    {946, 947, "Не удалось расшифровать данные через криптопровайдер"},
    {948, 948, "Не удалось расшифровать данные через КТА"},
    {949, 949, "Не удалось получить СОК с идентификационной карты (КТА)"},
    {950, 950, "Не удалось законвертировать данные"},
    {951, 951, "Не удалось получить список подключенных универсальных считывателей КТА СУ-1"},
    {952, 952, "Не удалось найти подключенный универсальный считыватель КТА СУ-1"},
    {953, 953, "Идентификационная карта (КТА) не подключена"},
    {954, 954, "Универсальный считыватель КТА СУ-1"},
    {955, 955, "Ошибка проверки открытого ключа"},
    {956, 956, "Не удалось установить тип профиля сообщения, используемый в ЭЦП"},
    {957, 957, "Не удалось подписать открытый ключ"},
    {958, 958, "Не удалось получить CTX"},
    {959, 959, "Не удалось инициализировать CTX контекста алгоритма открытого ключа для ЭЦП"},
    {960, 960, "Не удалось получить MD"},
    {961, 961, "Не удалось установить контекст"},
    {962, 962, "Не удалось подписать данные CTX и поместить ЭЦП в sig"},
    {963, 963, "Не удалось хэшировать байт данных в контекст ЭЦП"},
    {25538, 25538, "Неверный PIN 1"},
};

// The result code of a reply's "error": a JSON number or a text holding a 32-bit
// integer; null or absent reads as IdCardNoCode; anything else is no code.
std::optional<int> ResultCode(const QJsonObject& reply)
{
    const auto it = reply.constFind(QLatin1String("error"));
    // IdCardNoCode is not the success code, so a reply without "error" fails even when it carries
    // a "sig".
    if (it == reply.constEnd() || it->isNull())
        return IdCardNoCode;
    if (it->isDouble()) {
        const double v = it->toDouble();
        // The range is checked before the cast because converting an out-of-range double to int is
        // undefined. 36864.0 passes and becomes 36864; 36864.5 fails the trunc test and 3000000000
        // the upper limit.
        if (std::isfinite(v) && std::trunc(v) == v && v >= std::numeric_limits<int>::min() &&
            v <= std::numeric_limits<int>::max())
            return int(v);
        return std::nullopt;
    }
    if (it->isString()) {
        // Admits an optional sign and plain decimal digits, nothing like "0x9000" or "1e3".
        // Static, so the pattern is built once and then shared by later calls.
        static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]{1,12}$"));
        const QString text = it->toString();
        bool ok = false;
        // The pattern limits the form, toInt the range: "36864" yields 36864, but "2147483648"
        // matches and then overflows, so ok turns false and the text counts as no code.
        const int code = integer.match(text).hasMatch() ? text.toInt(&ok) : 0;
        if (ok)
            return code;
    }
    // Also reached by a boolean, an array or an object in "error".
    return std::nullopt;
}

} // namespace

// Expects a failure code: IdCardSuccessCode has no row and would come out as an unknown error.
// IdCardSignatureFromReply therefore compares with it first.
QString IdCardErrorText(int code)
{
    // A linear scan in which the first matching row wins, so a new range should not overlap an
    // earlier one. Code 920 falls into 919 to 926 and gets the CRL text.
    for (const TCodeText& c : KCodeTexts)
        if (code >= c.From && code <= c.To)
            return QString::fromUtf8(c.Text);
    // The number stays in the text so that an unlisted code can still be identified; IdCardNoCode
    // ends here too, as "код -99".
    return QStringLiteral("Неизвестная ошибка, код ") + QString::number(code);
}

// Works on the reply text alone, without the network. The checks run from the outside in: valid
// JSON object, readable code, success code, then a non-empty signature.
QString IdCardSignatureFromReply(const QString& aResponse)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(aResponse.toUtf8(), &error);
    // An empty response, which the manager gives for a status such as 500, is a parse error and
    // stops here. A top-level array parses but is no object, so it fails as well.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw Exception(IdCardNoSignatureText);
    const QJsonObject reply = doc.object();
    const std::optional<int> code = ResultCode(reply);
    // An unreadable code has no number to show, hence the general text rather than
    // IdCardErrorText.
    if (!code)
        throw Exception(IdCardNoSignatureText);
    // Refusals sent with status 400 take this path too, since the manager passes their body on: an
    // "error" of 804 raises the text for a cancelled password entry.
    if (*code != IdCardSuccessCode)
        throw Exception(IdCardErrorText(*code));
    // A success without a signature text is no success.
    const QJsonValue sig = reply.value(QLatin1String("sig"));
    if (!sig.isString() || sig.toString().isEmpty())
        throw Exception(IdCardNoSignatureText);
    return sig.toString();
}

void TIDCardOperation::SignStringIdCard(const QString& aData, QString& aSignature)
{
    // Emptied first, so the caller holds no old signature if anything below throws. aData must
    // therefore not be the same object as aSignature, or the data would be wiped before it is
    // sent.
    aSignature.clear();
    // A new manager for each signing starts with an empty JSON object, so the body holds this
    // call's member and nothing from an earlier one.
    TIdCardPostRequestManager manager(fIdCardReaderUrl);
    QString response;
    // The colon of the prefix comes first, so the manager splits there and aData arrives whole as
    // the value of "data".
    manager.SendRequestAndReceiveResponse(QStringLiteral("data:") + aData, response);
    aSignature = IdCardSignatureFromReply(response);
}

// Blocks the calling thread until the service answers or the call fails. The transport's total
// limit is the sum of both time-outs, 30 s + 600 s = 630 s.
void SignStringByIdCard(const QString& aData, QString& aSignature, const QString& aIdCardReaderUrl)
{
    TIDCardOperation operation(aIdCardReaderUrl);
    operation.SignStringIdCard(aData, aSignature);
}
