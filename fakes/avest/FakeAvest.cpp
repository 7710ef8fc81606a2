// The stand-in Avest library. One process-wide state under one lock; a held call waits
// with the lock released, so that another thread may go on calling meanwhile.
#include "fakes/avest/FakeAvest.h"
#include "signature/AvCryptMail.h"

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr uint32_t KBadParameter = 0xE82A0102;
constexpr uint32_t KBadHandle = 0xE82A0103;
constexpr uint32_t KMoreData = 0xE82A0104;
constexpr uint32_t KBadSignature = 0xE82A0105;
constexpr uint32_t KBadMessage = 0xE82A0110;
constexpr uint32_t KNoSigner = 0xE82A0111;

struct TAttributeCertificate {
    std::vector<std::pair<std::string, std::string>> Attributes;
    uint32_t Status = 1;
};

enum class TKind { Session, Message, Enumeration, Certificate, AttributeCertificate, Signature };

struct TObject {
    explicit TObject(TKind kind) : Kind(kind) {}
    TKind Kind;
    uint32_t Flags = 0;
    std::string Data;          // message: the data or signed message; certificate: DER
    std::string Content;       // verify message: the detached text
    std::string Signed;        // sign message: the result
    int AttributesSet = 0;
    std::vector<int> Items;    // enumeration: attribute-certificate indexes
    size_t Next = 0;
    int Index = -1;            // attribute certificate
    AVCM_HANDLE Owner = 0;     // signature: its message
};

struct TState {
    std::mutex Lock;
    std::condition_variable Changed;
    std::map<std::string, uint32_t> Scripts;
    std::map<std::string, int> Misreports;
    std::vector<TAttributeCertificate> AttributeCertificates;
    std::map<AVCM_HANDLE, TObject> Objects;
    AVCM_HANDLE NextHandle = 100;
    std::string Log;
    std::string LogCopy;
    std::string Hold;
    bool Held = false;
    bool Released = false;
    std::string Imported;
    EVP_PKEY* Key = nullptr;
    X509* Cert = nullptr;
};

TState& S()
{
    static TState* state = new TState; // lives as long as the process: a late call finds it
    return *state;
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

// Logs the call, waits when it is held, and gives a scripted code (0 for none).
uint32_t Enter(std::unique_lock<std::mutex>& lock, const char* name, const std::string& arguments)
{
    TState& s = S();
    s.Log += std::string(name) + "(" + arguments + ")\n";
    if (s.Hold == name) {
        s.Hold.clear();
        s.Held = true;
        s.Released = false;
        s.Changed.notify_all();
        s.Changed.wait(lock, [&] { return s.Released; });
        s.Held = false;
    }
    const auto scripted = s.Scripts.find(name);
    return scripted == s.Scripts.end() ? 0 : scripted->second;
}

AVCM_HANDLE NewObject(TObject object)
{
    TState& s = S();
    const AVCM_HANDLE handle = s.NextHandle++;
    s.Objects.emplace(handle, std::move(object));
    return handle;
}

TObject* Find(AVCM_HANDLE handle, TKind kind)
{
    auto it = S().Objects.find(handle);
    return it != S().Objects.end() && it->second.Kind == kind ? &it->second : nullptr;
}

// The two-call result convention, unless the entry is scripted to misreport its length.
uint32_t Give(const char* entry, const std::string& value, void* buffer, uint32_t* length)
{
    if (!length)
        return KBadParameter;
    const auto misreport = S().Misreports.find(entry);
    if (misreport != S().Misreports.end()) {
        if (misreport->second == FAKE_AVEST_LENGTH_ZERO) {
            *length = 0;
            return 0;
        }
        if (buffer) {
            memcpy(buffer, value.data(), std::min<size_t>(*length, value.size()));
            *length += 1;
            return 0;
        }
    }
    if (!buffer) {
        *length = uint32_t(value.size());
        return 0;
    }
    if (*length < value.size()) {
        *length = uint32_t(value.size());
        return KMoreData;
    }
    memcpy(buffer, value.data(), value.size());
    *length = uint32_t(value.size());
    return 0;
}

std::string Der(X509* x509)
{
    unsigned char* der = nullptr;
    const int size = i2d_X509(x509, &der);
    std::string result = size > 0 ? std::string(reinterpret_cast<char*>(der), size_t(size)) : std::string();
    OPENSSL_free(der);
    return result;
}

CMS_ContentInfo* ParseCms(const std::string& der)
{
    BIO* bio = BIO_new_mem_buf(der.data(), int(der.size()));
    CMS_ContentInfo* cms = bio ? d2i_CMS_bio(bio, nullptr) : nullptr;
    BIO_free(bio);
    ERR_clear_error();
    return cms;
}

} // namespace

// ---- driving functions

FAKE_EXPORT void FakeAvestReset(void)
{
    std::lock_guard guard(S().Lock);
    TState& s = S();
    s.Scripts.clear();
    s.Misreports.clear();
    s.AttributeCertificates.clear();
    s.Objects.clear();
    s.Log.clear();
    s.Hold.clear();
    s.Imported.clear();
}

FAKE_EXPORT int FakeAvestSetSigner(const char* keyPem, const char* certPem)
{
    std::lock_guard guard(S().Lock);
    TState& s = S();
    BIO* k = BIO_new_mem_buf(keyPem, -1);
    BIO* c = BIO_new_mem_buf(certPem, -1);
    EVP_PKEY* key = k ? PEM_read_bio_PrivateKey(k, nullptr, nullptr, nullptr) : nullptr;
    X509* cert = c ? PEM_read_bio_X509(c, nullptr, nullptr, nullptr) : nullptr;
    BIO_free(k);
    BIO_free(c);
    ERR_clear_error();
    if (!key || !cert) {
        EVP_PKEY_free(key);
        X509_free(cert);
        return 0;
    }
    EVP_PKEY_free(s.Key);
    X509_free(s.Cert);
    s.Key = key;
    s.Cert = cert;
    return 1;
}

FAKE_EXPORT void FakeAvestScript(const char* entry, uint32_t code)
{
    std::lock_guard guard(S().Lock);
    if (code == 0)
        S().Scripts.erase(entry);
    else
        S().Scripts[entry] = code;
}

FAKE_EXPORT void FakeAvestAddAttributeCertificate(const char* attributes, uint32_t status)
{
    std::lock_guard guard(S().Lock);
    TAttributeCertificate certificate;
    certificate.Status = status;
    std::string text = attributes;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(at, end - at);
        const size_t eq = line.find('=');
        if (eq != std::string::npos)
            certificate.Attributes.emplace_back(line.substr(0, eq), line.substr(eq + 1));
        at = end + 1;
    }
    S().AttributeCertificates.push_back(std::move(certificate));
}

FAKE_EXPORT void FakeAvestMisreport(const char* entry, int how)
{
    std::lock_guard guard(S().Lock);
    if (how == 0)
        S().Misreports.erase(entry);
    else
        S().Misreports[entry] = how;
}

FAKE_EXPORT void FakeAvestHold(const char* entry)
{
    std::lock_guard guard(S().Lock);
    S().Hold = entry;
}

FAKE_EXPORT int FakeAvestWaitHeld(int milliseconds)
{
    std::unique_lock lock(S().Lock);
    return S().Changed.wait_for(lock, std::chrono::milliseconds(milliseconds), [] { return S().Held; }) ? 1 : 0;
}

FAKE_EXPORT void FakeAvestRelease(void)
{
    std::lock_guard guard(S().Lock);
    S().Released = true;
    S().Changed.notify_all();
}

FAKE_EXPORT const char* FakeAvestLog(void)
{
    std::lock_guard guard(S().Lock);
    S().LogCopy = S().Log;
    return S().LogCopy.c_str();
}

FAKE_EXPORT int FakeAvestOpenHandles(void)
{
    std::lock_guard guard(S().Lock);
    int count = 0;
    for (const auto& [handle, object] : S().Objects)
        count += object.Kind != TKind::Session;
    return count;
}

FAKE_EXPORT int FakeAvestOpenSessions(void)
{
    std::lock_guard guard(S().Lock);
    int count = 0;
    for (const auto& [handle, object] : S().Objects)
        count += object.Kind == TKind::Session;
    return count;
}

FAKE_EXPORT int FakeAvestImported(const char** data, uint32_t* length)
{
    std::lock_guard guard(S().Lock);
    *data = S().Imported.data();
    *length = uint32_t(S().Imported.size());
    return 1;
}

// ---- the library's entry points

FAKE_EXPORT AVCM_RESULT AvCmGetErrorInfo(AVCM_HANDLE handle, AVCM_RESULT code, uint32_t language, char* buffer,
                                         uint32_t* length, uint32_t flags)
{
    std::unique_lock lock(S().Lock);
    if (const uint32_t scripted = Enter(lock, "AvCmGetErrorInfo",
                                        Format("%u,0x%X,%u,%s,%u", handle, code, language, buffer ? "buffer" : "none",
                                               flags)))
        return scripted;
    // "Ошибка" in Windows-1251, then the code.
    std::string text = "\xCE\xF8\xE8\xE1\xEA\xE0" + Format(" 0x%X", code);
    text.push_back('\0');
    return Give("AvCmGetErrorInfo", text, buffer, length);
}

FAKE_EXPORT AVCM_RESULT AvCmCloseHandle(AVCM_HANDLE handle, uint32_t flags)
{
    std::unique_lock lock(S().Lock);
    if (const uint32_t scripted = Enter(lock, "AvCmCloseHandle", Format("%u,%u", handle, flags)))
        return scripted;
    auto it = S().Objects.find(handle);
    if (it == S().Objects.end() || it->second.Kind == TKind::Session)
        return KBadHandle;
    S().Objects.erase(it);
    return 0;
}

FAKE_EXPORT AVCM_RESULT AvCmInit(uint32_t flags)
{
    std::unique_lock lock(S().Lock);
    return Enter(lock, "AvCmInit", Format("%u", flags));
}

FAKE_EXPORT AVCM_RESULT AvCmLogin(const void* reserved1, uint32_t reserved2, AVCM_HANDLE* session, uint32_t flags)
{
    std::unique_lock lock(S().Lock);
    if (const uint32_t scripted =
            Enter(lock, "AvCmLogin", Format("%s,%u,%u", reserved1 ? "ptr" : "0", reserved2, flags)))
        return scripted;
    if (!session)
        return KBadParameter;
    TObject object{TKind::Session};
    object.Flags = flags;
    *session = NewObject(std::move(object));
    return 0;
}

FAKE_EXPORT AVCM_RESULT AvCmLogout(AVCM_HANDLE session, uint32_t flags)
{
    std::unique_lock lock(S().Lock);
    if (const uint32_t scripted = Enter(lock, "AvCmLogout", Format("%u,%u", session, flags)))
        return scripted;
    if (!Find(session, TKind::Session))
        return KBadHandle;
    S().Objects.erase(session);
    return 0;
}

FAKE_EXPORT AVCM_RESULT AvCmOpenMsg(AVCM_HANDLE session, const void* data, uint32_t length, AVCM_HANDLE* message,
                                    uint32_t flags)
{
    std::unique_lock lock(S().Lock);
    if (const uint32_t scripted = Enter(lock, "AvCmOpenMsg", Format("%u,%u,0x%X", session, length, flags)))
        return scripted;
    if (!Find(session, TKind::Session) || !message || (!data && length))
        return KBadParameter;
    TObject object{TKind::Message};
    object.Flags = flags;
    object.Data.assign(static_cast<const char*>(data), length);
    if (flags == AVCM_MSG_VERIFY) {
        CMS_ContentInfo* cms = ParseCms(object.Data);
        if (!cms)
            return KBadMessage;
        CMS_ContentInfo_free(cms);
    }
    *message = NewObject(std::move(object));
    return 0;
}

FAKE_EXPORT AVCM_RESULT AvCmMsgSetAttribute(AVCM_HANDLE message, uint32_t attrId, const void* value,
                                            uint32_t reserved1, uint32_t reserved2, uint32_t flags)
{
    std::unique_lock lock(S().Lock);
    const AVCM_HANDLE certificate = value ? *static_cast<const AVCM_HANDLE*>(value) : 0;
    if (const uint32_t scripted = Enter(lock, "AvCmMsgSetAttribute",
                                        Format("%u,0x%X,%u,%u,%u,%u", message, attrId, certificate, reserved1,
                                               reserved2, flags)))
        return scripted;
    TObject* m = Find(message, TKind::Message);
    if (!m || attrId != AVCM_ATTR_CERT || !Find(certificate, TKind::AttributeCertificate))
        return KBadParameter;
    ++m->AttributesSet;
    return 0;
}

FAKE_EXPORT AVCM_RESULT AvCmMsgSign(AVCM_HANDLE message, uint32_t flags)
{
    std::unique_lock lock(S().Lock);
    if (const uint32_t scripted = Enter(lock, "AvCmMsgSign", Format("%u,0x%X", message, flags)))
        return scripted;
    TObject* m = Find(message, TKind::Message);
    TState& s = S();
    if (!m || m->Flags != AVCM_MSG_SIGN || !s.Key || !s.Cert)
        return KBadParameter;
    BIO* in = BIO_new_mem_buf(m->Data.data(), int(m->Data.size()));
    CMS_ContentInfo* cms = CMS_sign(s.Cert, s.Key, nullptr, in, CMS_DETACHED | CMS_BINARY);
    BIO_free(in);
    if (!cms)
        return KBadSignature;
    unsigned char* der = nullptr;
    const int size = i2d_CMS_ContentInfo(cms, &der);
    CMS_ContentInfo_free(cms);
    if (size <= 0)
        return KBadSignature;
    m->Signed.assign(reinterpret_cast<char*>(der), size_t(size));
    OPENSSL_free(der);
    return 0;
}

FAKE_EXPORT AVCM_RESULT AvCmGetMsg(AVCM_HANDLE message, void* buffer, uint32_t* length, uint32_t flags)
{
    std::unique_lock lock(S().Lock);
    if (const uint32_t scripted =
            Enter(lock, "AvCmGetMsg", Format("%u,%s,0x%X", message, buffer ? "buffer" : "none", flags)))
        return scripted;
    TObject* m = Find(message, TKind::Message);
    if (!m || m->Signed.empty())
        return KBadParameter;
    return Give("AvCmGetMsg", m->Signed, buffer, length);
}

FAKE_EXPORT AVCM_RESULT AvCmOpenCertEnum(AVCM_HANDLE session, uint32_t kind, const AVCM_CERT_CRITERIA* criteria,
                                         AVCM_HANDLE* enumeration, uint32_t flags)
{
    std::unique_lock lock(S().Lock);
    const AVCM_HANDLE message = criteria && criteria->Message ? *criteria->Message : 0;
    if (const uint32_t scripted =
            Enter(lock, "AvCmOpenCertEnum",
                  Format("%u,%u,0x%X,%u,0x%X", session, kind, criteria ? criteria->AttrId : 0, message, flags)))
        return scripted;
    if (!Find(session, TKind::Session) || !criteria || criteria->AttrId != AVCM_ATTR_CERT || !enumeration)
        return KBadParameter;
    if (criteria->Message && !Find(message, TKind::Message))
        return KBadHandle;
    if (S().AttributeCertificates.empty())
        return AVCM_E_NOT_FOUND;
    TObject object{TKind::Enumeration};
    for (size_t i = 0; i < S().AttributeCertificates.size(); ++i)
        object.Items.push_back(int(i));
    *enumeration = NewObject(std::move(object));
    return 0;
}

FAKE_EXPORT AVCM_RESULT AvCmGetCertAttr(AVCM_HANDLE certificate, uint32_t attrId, const void* parameter, void* buffer,
                                        uint32_t* length, uint32_t flags)
{
    std::unique_lock lock(S().Lock);
    const uint32_t index = parameter ? *static_cast<const uint32_t*>(parameter) : 0;
    if (const uint32_t scripted = Enter(lock, "AvCmGetCertAttr",
                                        Format("%u,0x%X,%s%u,%s,%u", certificate, attrId, parameter ? "#" : "",
                                               index, buffer ? "buffer" : "none", flags)))
        return scripted;
    if (TObject* c = Find(certificate, TKind::Certificate)) {
        if (attrId != AVCM_CERT_DER)
            return KBadParameter;
        return Give("AvCmGetCertAttr", c->Data, buffer, length);
    }
    TObject* a = Find(certificate, TKind::AttributeCertificate);
    if (!a)
        return KBadHandle;
    const TAttributeCertificate& attributes = S().AttributeCertificates[size_t(a->Index)];
    if (attrId == AVCM_ATTR_COUNT) {
        const uint32_t count = uint32_t(attributes.Attributes.size());
        return Give("AvCmGetCertAttr", std::string(reinterpret_cast<const char*>(&count), sizeof count), buffer, length);
    }
    if ((attrId != AVCM_ATTR_OID && attrId != AVCM_ATTR_AS_STRING) || !parameter ||
        index >= attributes.Attributes.size())
        return KBadParameter;
    const auto& [oid, text] = attributes.Attributes[index];
    std::string value = attrId == AVCM_ATTR_OID ? oid : text;
    value.push_back('\0');
    return Give("AvCmGetCertAttr", value, buffer, length);
}

FAKE_EXPORT AVCM_RESULT AvCmVerifyCertStatus(AVCM_HANDLE certificate, uint32_t kind,
                                             const AVCM_STATUS_PARAMS* parameter, uint32_t* status, uint32_t* second,
                                             uint32_t flags)
{
    std::unique_lock lock(S().Lock);
    if (const uint32_t scripted =
            Enter(lock, "AvCmVerifyCertStatus",
                  Format("%u,%u,0x%X,0x%X,%u", certificate, kind, parameter ? parameter->Id : 0,
                         parameter && parameter->Value ? *parameter->Value : 0, flags)))
        return scripted;
    TObject* a = Find(certificate, TKind::AttributeCertificate);
    if (!a || !parameter || parameter->Id != AVCM_STATUS_PARAM || !parameter->Value ||
        *parameter->Value != AVCM_STATUS_VALUE || !status || !second)
        return KBadParameter;
    *status = S().AttributeCertificates[size_t(a->Index)].Status;
    *second = 0;
    return 0;
}

#ifndef FAKE_AVEST_WITHOUT_ENUMGET
FAKE_EXPORT AVCM_RESULT AvCmEnumGet(AVCM_HANDLE enumeration, AVCM_HANDLE* certificate, uint32_t flags)
{
    std::unique_lock lock(S().Lock);
    if (const uint32_t scripted = Enter(lock, "AvCmEnumGet", Format("%u,0x%X", enumeration, flags)))
        return scripted;
    TObject* e = Find(enumeration, TKind::Enumeration);
    if (!e || !certificate)
        return KBadParameter;
    if (flags == AVCM_ENUM_FIRST)
        e->Next = 0;
    if (e->Next >= e->Items.size())
        return AVCM_E_NO_MORE_ITEMS;
    TObject object{TKind::AttributeCertificate};
    object.Index = e->Items[e->Next++];
    *certificate = NewObject(std::move(object));
    return 0;
}
#endif

FAKE_EXPORT AVCM_RESULT AvCmGetMsgParam(AVCM_HANDLE message, uint32_t param, void* buffer, uint32_t* length,
                                        uint32_t flags)
{
    std::unique_lock lock(S().Lock);
    if (const uint32_t scripted = Enter(lock, "AvCmGetMsgParam", Format("%u,%u,%u", message, param, flags)))
        return scripted;
    (void)buffer;
    (void)length;
    return KBadParameter;
}

FAKE_EXPORT AVCM_RESULT AvCmGetMsgSign(AVCM_HANDLE message, uint32_t index, AVCM_HANDLE* signature, uint32_t flags)
{
    std::unique_lock lock(S().Lock);
    if (const uint32_t scripted = Enter(lock, "AvCmGetMsgSign", Format("%u,%u,%u", message, index, flags)))
        return scripted;
    TObject* m = Find(message, TKind::Message);
    if (!m || m->Flags != AVCM_MSG_VERIFY || !signature)
        return KBadParameter;
    CMS_ContentInfo* cms = ParseCms(m->Data);
    const int signers = cms ? sk_CMS_SignerInfo_num(CMS_get0_SignerInfos(cms)) : 0;
    CMS_ContentInfo_free(cms);
    if (int(index) >= signers)
        return KNoSigner;
    TObject object{TKind::Signature};
    object.Owner = message;
    *signature = NewObject(std::move(object));
    return 0;
}

FAKE_EXPORT AVCM_RESULT AvCmFindCertBySign(AVCM_HANDLE signature, AVCM_HANDLE* certificate, uint32_t flags)
{
    std::unique_lock lock(S().Lock);
    if (const uint32_t scripted = Enter(lock, "AvCmFindCertBySign", Format("%u,%u", signature, flags)))
        return scripted;
    TObject* g = Find(signature, TKind::Signature);
    TObject* m = g ? Find(g->Owner, TKind::Message) : nullptr;
    if (!m || !certificate)
        return KBadParameter;
    CMS_ContentInfo* cms = ParseCms(m->Data);
    STACK_OF(X509)* signers = nullptr;
    if (cms) {
        BIO* content = BIO_new_mem_buf(m->Content.data(), int(m->Content.size()));
        CMS_verify(cms, nullptr, nullptr, content, nullptr, CMS_NO_SIGNER_CERT_VERIFY | CMS_NO_CONTENT_VERIFY | CMS_BINARY);
        BIO_free(content);
        signers = CMS_get0_signers(cms);
    }
    std::string der = signers && sk_X509_num(signers) > 0 ? Der(sk_X509_value(signers, 0)) : std::string();
    sk_X509_free(signers);
    CMS_ContentInfo_free(cms);
    ERR_clear_error();
    if (der.empty())
        return KNoSigner;
    TObject object{TKind::Certificate};
    object.Data = der;
    *certificate = NewObject(std::move(object));
    return 0;
}

FAKE_EXPORT AVCM_RESULT AvCmMsgVerifySign(AVCM_HANDLE message, AVCM_HANDLE certificate, uint32_t flags)
{
    std::unique_lock lock(S().Lock);
    if (const uint32_t scripted =
            Enter(lock, "AvCmMsgVerifySign", Format("%u,%u,0x%X", message, certificate, flags)))
        return scripted;
    TObject* m = Find(message, TKind::Message);
    if (!m || !Find(certificate, TKind::Certificate))
        return KBadParameter;
    CMS_ContentInfo* cms = ParseCms(m->Data);
    BIO* content = BIO_new_mem_buf(m->Content.data(), int(m->Content.size()));
    const int ok = cms && CMS_verify(cms, nullptr, nullptr, content, nullptr, CMS_NO_SIGNER_CERT_VERIFY | CMS_BINARY);
    BIO_free(content);
    CMS_ContentInfo_free(cms);
    ERR_clear_error();
    return ok == 1 ? 0 : KBadSignature;
}

FAKE_EXPORT AVCM_RESULT AvCmGetSignAttr(AVCM_HANDLE signature, uint32_t attrId, const void* parameter, void* buffer,
                                        uint32_t* length, uint32_t flags)
{
    std::unique_lock lock(S().Lock);
    if (const uint32_t scripted =
            Enter(lock, "AvCmGetSignAttr",
                  Format("%u,0x%X,%s,%s,%u", signature, attrId, parameter ? "ptr" : "0", buffer ? "buffer" : "none",
                         flags)))
        return scripted;
    TObject* g = Find(signature, TKind::Signature);
    TObject* m = g ? Find(g->Owner, TKind::Message) : nullptr;
    if (!m || attrId != AVCM_SIGN_VALUE)
        return KBadParameter;
    CMS_ContentInfo* cms = ParseCms(m->Data);
    std::string value;
    if (cms && sk_CMS_SignerInfo_num(CMS_get0_SignerInfos(cms)) > 0) {
        const ASN1_OCTET_STRING* v = CMS_SignerInfo_get0_signature(sk_CMS_SignerInfo_value(CMS_get0_SignerInfos(cms), 0));
        value.assign(reinterpret_cast<const char*>(ASN1_STRING_get0_data(v)), size_t(ASN1_STRING_length(v)));
    }
    CMS_ContentInfo_free(cms);
    return Give("AvCmGetSignAttr", value, buffer, length);
}

FAKE_EXPORT AVCM_RESULT AvCmSetMsgContent(AVCM_HANDLE message, const void* data, uint32_t length, uint32_t flags)
{
    std::unique_lock lock(S().Lock);
    if (const uint32_t scripted = Enter(lock, "AvCmSetMsgContent", Format("%u,%u,%u", message, length, flags)))
        return scripted;
    TObject* m = Find(message, TKind::Message);
    if (!m || (!data && length))
        return KBadParameter;
    m->Content.assign(static_cast<const char*>(data), length);
    return 0;
}

FAKE_EXPORT AVCM_RESULT AvCmImport(AVCM_HANDLE session, uint32_t kind, const void* data, uint32_t length,
                                   uint32_t reserved1, uint32_t reserved2, uint32_t flags)
{
    std::unique_lock lock(S().Lock);
    if (const uint32_t scripted = Enter(lock, "AvCmImport",
                                        Format("%u,%u,%u,%u,%u,%u", session, kind, length, reserved1, reserved2, flags)))
        return scripted;
    if (!Find(session, TKind::Session) || (!data && length))
        return KBadParameter;
    S().Imported.assign(static_cast<const char*>(data), length);
    return 0;
}
