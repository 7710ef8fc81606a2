/*
 * Checks how error codes, certificate chain status masks and revocation reasons become texts.
 * CryptCheck() turns a zero result into an ECryptoError built from the last error, so each failing
 * call is preceded by SetLastCryptError(). The exception carries the code, its symbolic name and a
 * Russian description, which the lookup functions also give directly. Codes outside the table fall
 * back to a system text, unknown status masks to a text with the number, and unknown revocation
 * reasons to an empty string.
 */
#include "signature/Wcrypt2Errors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace {

const QString CrLf = QStringLiteral("\r\n");

TEST(CryptoErrors, CryptCheckRaisesTheThreadsLastError)
{
    // A nonzero result means success and must not throw.
    EXPECT_NO_THROW(CryptCheck(1));
    SetLastCryptError(0x80090016);
    try {
        CryptCheck(0);
        FAIL() << "no exception";
    } catch (const ECryptoError& e) {
        EXPECT_EQ(e.ErrorCode, 0x80090016u);
        EXPECT_EQ(e.ErrorMessage, QStringLiteral("NTE_BAD_KEYSET"));
        EXPECT_EQ(e.Message(), QStringLiteral("Ключевой набор не существует"));
    }
}

TEST(CryptoErrors, CodeOutsideTheTableGivesTheSystemText)
{
    // The second line depends on the C library and its locale, so it is computed here and not
    // written out. Name and description are the same for such a code. The number is printed as
    // signed 32 bits: further down, 0x80090022 is 2148073506, and less 4294967296 that is
    // -2146893790.
    const QString five = QStringLiteral("System Error.  Code: 5.") + CrLf + QString::fromLocal8Bit(std::strerror(5));
    EXPECT_EQ(CryptErrorName(5), five);
    EXPECT_EQ(CryptErrorDescription(5), five);
    SetLastCryptError(5);
    try {
        CryptCheck(0);
        FAIL() << "no exception";
    } catch (const ECryptoError& e) {
        EXPECT_EQ(e.Message(), five);
        EXPECT_EQ(e.ErrorMessage, five);
    }
    // The code is written as a signed number.
    EXPECT_TRUE(CryptErrorName(0x80090022).startsWith(QStringLiteral("System Error.  Code: -2146893790.\r\n")));
}

// Every code of the ranges has its own name and a text, and the codes just outside have none.
TEST(CryptoErrors, TheTableCoversItsRangesExactly)
{
    // Both ends are inclusive: 33 + 17 + 20 + 12 + 1 + 49 + 11 gives the 143 codes expected below.
    // A code added to the table needs its range and this total changed together.
    const struct {
        uint32_t From, To;
    } ranges[] = {{0x80090001, 0x80090021}, {0x80091001, 0x80091011}, {0x80092001, 0x80092014},
                  {0x80092020, 0x8009202B}, {0x80093000, 0x80093000}, {0x80100001, 0x80100031},
                  {0x80100065, 0x8010006F}};
    // Collects the names so that two codes sharing one name show up as a set smaller than the
    // count.
    std::set<QString> names;
    int count = 0;
    for (const auto& r : ranges) {
        for (uint32_t c = r.From; c <= r.To; ++c, ++count) {
            const QString name = CryptErrorName(c);
            EXPECT_FALSE(name.startsWith(QStringLiteral("System Error"))) << std::hex << c;
            EXPECT_FALSE(CryptErrorDescription(c).startsWith(QStringLiteral("System Error"))) << std::hex << c;
            names.insert(name);
        }
        // Tests the neighbours on both sides, which works because no two ranges adjoin. Ranges
        // that come to touch must be merged into one row.
        EXPECT_TRUE(CryptErrorName(r.From - 1).startsWith(QStringLiteral("System Error"))) << std::hex << r.From;
        EXPECT_TRUE(CryptErrorName(r.To + 1).startsWith(QStringLiteral("System Error"))) << std::hex << r.To;
    }
    EXPECT_EQ(count, 143);
    EXPECT_EQ(names.size(), 143u);
    EXPECT_EQ(CryptErrorName(0x8010006F), QStringLiteral("SCARD_W_CARD_NOT_AUTHENTICATED"));
    EXPECT_EQ(CryptErrorDescription(0x80100002), QStringLiteral("Действие было отменено требование SCardCancel."));
}

TEST(CryptoErrors, ChainStatusTexts)
{
    const QString expired =
        QStringLiteral("Этот сертификат или один из сертификатов в цепочке сертификатов просрочен.");
    const QString untrustedRoot =
        QStringLiteral("Этот сертификат или цепочка сертификатов основаны на недоверенном корневом сертификате.");
    // 0x21 is made of the bits 0x01 and 0x20. Each known bit gives one line, and the last line is
    // ended by CRLF too.
    EXPECT_EQ(CertTrustErrorDescription(0x21), expired + CrLf + untrustedRoot + CrLf);
    // The table's order, not the bits' order.
    EXPECT_EQ(CertTrustErrorDescription(0x01010000),
              QStringLiteral("Состояние отзыва сертификата или одного из сертификатов в цепочке сертификатов "
                             "недоступно или устарело.") +
                  CrLf + QStringLiteral("Цепочка сертификатов не является законченной.") + CrLf);
    // A mask without a known bit is reported as a decimal number, 0x00100000 being 1048576, and
    // without a closing CRLF. Zero is treated the same way for the info texts below.
    EXPECT_EQ(CertTrustErrorDescription(0x00100000),
              QStringLiteral("Неизвестная ошибка при проверке состояния сертификата : 1048576"));
    EXPECT_EQ(CertTrustInfoDescription(0x00010100),
              QStringLiteral("Построенная цепочка сертификатов является полной.") + CrLf +
                  QStringLiteral("Сертификат или цепочка сертификатов имеют предпочитаемого издателя.") + CrLf);
    EXPECT_EQ(CertTrustInfoDescription(0), QStringLiteral("Неизвестный статус состояния сертификата : 0"));
}

TEST(CryptoErrors, RevocationReasons)
{
    const QString prefix = QStringLiteral("Сертификат или подпись была отозвана.\r\nПричина : ");
    const std::pair<int, const char*> reasons[] = {
        {unspecified, "Не указана"},           {keyCompromise, "Компрометация ключа"},
        {cACompromise, "Компрометация ЦС"},    {affiliationChanged, "Изменение принадлежности"},
        {superseded, "Сертификат заменен"},    {cessationOfOperation, "Прекращение работы"},
        {certificateHold, "Приостановление действия"}, {removeFromCRL, "Удаление из СОС"},
        {privilegeWithdrawn, "Изменение полномочий"},  {aACompromise, "Компрометация"}};
    for (const auto& [code, text] : reasons)
        EXPECT_EQ(CRLReasonDescription(code), prefix + QString::fromUtf8(text)) << code;
    // 7 is unused among the X.509 reason codes, and 11 and -1 lie outside them. The result is
    // wholly empty, without even the prefix.
    for (int code : {7, 11, -1})
        EXPECT_EQ(CRLReasonDescription(code), QString()) << code;
}

} // namespace
