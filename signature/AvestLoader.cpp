#include "signature/AvestLoader.h"

#include "platform/Exception.h"
#include "platform/IniFile.h"
#include "signature/Pkcs11Tokens.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>

#include <dlfcn.h>

#include <cerrno>
#include <limits>
#include <mutex>

namespace {

constexpr uint32_t KNteBadLen = 0x80090004;

std::mutex& SettingsLock()
{
    static std::mutex lock;
    return lock;
}

TAvestSettings& SettingsValue()
{
    static TAvestSettings settings;
    return settings;
}

// The holder count and the entry points it guards. The table is written only while nobody
// holds the library, so holders read it without the lock.
std::mutex& HoldersLock()
{
    static std::mutex lock;
    return lock;
}
int GHolders = 0;
TAvestEntryPoints GEntryPoints;

template <typename T>
bool LookUp(void* module, const char* name, T& slot)
{
    slot = reinterpret_cast<T>(dlsym(module, name));
    return slot != nullptr;
}

// The twenty names in the order the component looks them up; false at the first missing.
bool LookUpAll(void* module, TAvestEntryPoints& e)
{
    return LookUp(module, "AvCmGetErrorInfo", e.AvCmGetErrorInfo) && LookUp(module, "AvCmCloseHandle", e.AvCmCloseHandle) &&
           LookUp(module, "AvCmInit", e.AvCmInit) && LookUp(module, "AvCmLogin", e.AvCmLogin) &&
           LookUp(module, "AvCmLogout", e.AvCmLogout) && LookUp(module, "AvCmOpenMsg", e.AvCmOpenMsg) &&
           LookUp(module, "AvCmMsgSetAttribute", e.AvCmMsgSetAttribute) && LookUp(module, "AvCmMsgSign", e.AvCmMsgSign) &&
           LookUp(module, "AvCmGetMsg", e.AvCmGetMsg) && LookUp(module, "AvCmOpenCertEnum", e.AvCmOpenCertEnum) &&
           LookUp(module, "AvCmGetCertAttr", e.AvCmGetCertAttr) &&
           LookUp(module, "AvCmVerifyCertStatus", e.AvCmVerifyCertStatus) && LookUp(module, "AvCmEnumGet", e.AvCmEnumGet) &&
           LookUp(module, "AvCmGetMsgParam", e.AvCmGetMsgParam) && LookUp(module, "AvCmGetMsgSign", e.AvCmGetMsgSign) &&
           LookUp(module, "AvCmFindCertBySign", e.AvCmFindCertBySign) &&
           LookUp(module, "AvCmMsgVerifySign", e.AvCmMsgVerifySign) && LookUp(module, "AvCmGetSignAttr", e.AvCmGetSignAttr) &&
           LookUp(module, "AvCmSetMsgContent", e.AvCmSetMsgContent) && LookUp(module, "AvCmImport", e.AvCmImport);
}

} // namespace

TAvestSettings AvestSettings()
{
    std::lock_guard guard(SettingsLock());
    return SettingsValue();
}

void SetAvestSettings(const TAvestSettings& settings)
{
    TAvestSettings value = settings;
    // Only an absolute path names a library: a bare name would be searched for.
    if (!QDir::isAbsolutePath(value.Library))
        value.Library.clear();
    if (value.ProviderType < 420 || value.ProviderType > 424)
        value.ProviderType = 421;
    std::lock_guard guard(SettingsLock());
    SettingsValue() = value;
}

void LoadAvestSettings(const QString& iniFile)
{
    const TIniFile ini(iniFile);
    TAvestSettings settings;
    settings.Library = ini.ReadString(QStringLiteral("Avest"), QStringLiteral("Library"), QString());
    const int type = ini.ReadInteger(QStringLiteral("Avest"), QStringLiteral("ProviderType"), 421);
    settings.ProviderType = type >= 420 && type <= 424 ? uint32_t(type) : 421;
    SetAvestSettings(settings);
}

bool IsAvestProviderType(int type)
{
    return type >= 420 && type <= 424;
}

bool IsAvestProviderName(const QString& providerName)
{
    return providerName.toUpper().contains(QLatin1String("AVEST CSP"));
}

const TAvestEntryPoints& AvestEntryPoints()
{
    return GEntryPoints;
}

int AvestHolders()
{
    std::lock_guard guard(HoldersLock());
    return GHolders;
}

void* AvestLoad()
{
    const QString path = AvestSettings().Library;
    if (path.isEmpty())
        return nullptr;
    const QByteArray file = QFile::encodeName(path);
    // dlopen tells no "module not found" apart, so a file that is not there is the quiet case.
    if (!QFileInfo::exists(path))
        return nullptr;
    void* module = dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!module)
        throw Exception(QStringLiteral("сбой при обращении к AvestCSP : код ошибки ") + QString::number(ENOEXEC));

    TAvestEntryPoints entries;
    if (!LookUpAll(module, entries)) {
        dlclose(module);
        return nullptr;
    }
    // The component's own start of work with the library; its refusal leaves it without.
    if (entries.AvCmInit(AVCM_INIT_LOAD) != AVCM_SUCCESS) {
        dlclose(module);
        return nullptr;
    }
    std::lock_guard guard(HoldersLock());
    if (GHolders == 0)
        GEntryPoints = entries;
    ++GHolders;
    return module;
}

void AvestUnload(void*& handle)
{
    if (!handle)
        return;
    // Every holder still has the entry points here: only the last one clears them.
    if (GEntryPoints.AvCmInit)
        GEntryPoints.AvCmInit(AVCM_INIT_UNLOAD);
    {
        std::lock_guard guard(HoldersLock());
        if (GHolders > 0 && --GHolders == 0)
            GEntryPoints = TAvestEntryPoints();
    }
    // The module stays mapped: code of it may still run on another thread.
    handle = nullptr;
}

void CheckAvestResult(const QString& label, uint32_t code, AVCM_HANDLE session)
{
    if (code == AVCM_SUCCESS)
        return;
    QString text;
    const TAvestEntryPoints& e = GEntryPoints;
    if (e.AvCmGetErrorInfo) {
        uint32_t length = 0;
        if (e.AvCmGetErrorInfo(session, code, 1, nullptr, &length, 8) == AVCM_SUCCESS && length > 0 &&
            length <= 64 * 1024) {
            QByteArray buffer(qsizetype(length), '\0');
            uint32_t written = length;
            if (e.AvCmGetErrorInfo(session, code, 1, buffer.data(), &written, 8) == AVCM_SUCCESS) {
                buffer.truncate(qsizetype(std::min(written, length)));
                text = AvestText(buffer);
            }
        }
    }
    throw Exception(text + QStringLiteral(" (") + label + QStringLiteral(") ") +
                    QString::number(uint32_t(code - AVCM_E_BASE)));
}

QString AvestText(const QByteArray& bytes)
{
    QByteArray text = bytes;
    const qsizetype zero = text.indexOf('\0');
    if (zero >= 0)
        text.truncate(zero);
    QStringDecoder decoder("windows-1251");
    return decoder.isValid() ? QString(decoder(text)) : QString::fromLatin1(text);
}

uint32_t AvestLength(qsizetype size)
{
    if (size < 0 || quint64(size) > std::numeric_limits<uint32_t>::max())
        RaiseCryptoError(KNteBadLen);
    return uint32_t(size);
}
