#pragma once
// The Avest CSP messaging library, loaded at run time. Its twenty entry points are shared
// by every signature component of the process: the first component that loads the library
// fills them, the last one that lets it go clears them; the module itself stays mapped once
// it has loaded well, since another thread may still run its code.
//
// Where the library is comes from section "Avest" of the settings file beside the program:
// "Library" (an absolute path; empty or relative: no library, no search path) and
// "ProviderType" (420 to 424, else 421), the provider type the library's containers carry.
#include "signature/AvCryptMail.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

struct TAvestSettings {
    QString Library;            // absolute path, or empty
    uint32_t ProviderType = 421;
};

// The process's Avest settings (read at start-up; tests set them).
TAvestSettings AvestSettings();
void SetAvestSettings(const TAvestSettings& settings);
// Section "Avest" of the settings file iniFile; a missing file or section gives the defaults.
void LoadAvestSettings(const QString& iniFile);
// Whether types 420 to 424 are the library's.
bool IsAvestProviderType(int type);
// Whether a provider's name is the Avest CSP's: it holds "AVEST CSP", in any case.
bool IsAvestProviderName(const QString& providerName);

// The entry points, in the order they are looked up.
struct TAvestEntryPoints {
    PFN_AvCmGetErrorInfo AvCmGetErrorInfo = nullptr;
    PFN_AvCmCloseHandle AvCmCloseHandle = nullptr;
    PFN_AvCmInit AvCmInit = nullptr;
    PFN_AvCmLogin AvCmLogin = nullptr;
    PFN_AvCmLogout AvCmLogout = nullptr;
    PFN_AvCmOpenMsg AvCmOpenMsg = nullptr;
    PFN_AvCmMsgSetAttribute AvCmMsgSetAttribute = nullptr;
    PFN_AvCmMsgSign AvCmMsgSign = nullptr;
    PFN_AvCmGetMsg AvCmGetMsg = nullptr;
    PFN_AvCmOpenCertEnum AvCmOpenCertEnum = nullptr;
    PFN_AvCmGetCertAttr AvCmGetCertAttr = nullptr;
    PFN_AvCmVerifyCertStatus AvCmVerifyCertStatus = nullptr;
    PFN_AvCmEnumGet AvCmEnumGet = nullptr;
    PFN_AvCmGetMsgParam AvCmGetMsgParam = nullptr;
    PFN_AvCmGetMsgSign AvCmGetMsgSign = nullptr;
    PFN_AvCmFindCertBySign AvCmFindCertBySign = nullptr;
    PFN_AvCmMsgVerifySign AvCmMsgVerifySign = nullptr;
    PFN_AvCmGetSignAttr AvCmGetSignAttr = nullptr;
    PFN_AvCmSetMsgContent AvCmSetMsgContent = nullptr;
    PFN_AvCmImport AvCmImport = nullptr;
};

// The shared entry points; all empty while no component holds the library. A holder may
// call them until it lets go.
const TAvestEntryPoints& AvestEntryPoints();
// How many components hold the library now.
int AvestHolders();

// Loads the configured library for one component and calls AvCmInit(1): the module handle,
// or null when there is no library (none configured, no such file, an entry point missing,
// AvCmInit refused). A file that exists but will not load raises
// "сбой при обращении к AvestCSP : код ошибки 8".
void* AvestLoad();
// The component's end: AvCmInit(2), and the last holder clears the entry points. handle
// becomes null.
void AvestUnload(void*& handle);

// Does nothing for 0; otherwise raises the library's text for the code (asked with the
// session of the failing call, 0 before a login), " (", label, ") " and the code less
// 0xE82A0100 as an unsigned number.
void CheckAvestResult(const QString& label, uint32_t code, AVCM_HANDLE session);

// A single-byte text of the library (Windows-1251), up to its first zero.
QString AvestText(const QByteArray& bytes);

// A length the library is handed: raises NTE_BAD_LEN when it does not fit 32 bits.
uint32_t AvestLength(qsizetype size);
