/* The twenty entry points of the Avest CSP messaging library that the signature component
 * looks up at run time, as this program calls them. Any library that exports these names
 * with these contracts serves; the stand-in of the tests (fakes/avest) is built on this
 * header too.
 *
 * Handles, result codes and lengths are 32-bit; the addresses inside the two records and the
 * parameter of AvCmGetCertAttr are pointer-sized. Single-byte texts are Windows-1251. */
#ifndef VG_AVCRYPTMAIL_H
#define VG_AVCRYPTMAIL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uint32_t AVCM_HANDLE;
typedef uint32_t AVCM_RESULT;

#define AVCM_SUCCESS 0u
#define AVCM_E_BASE 0xE82A0100u
#define AVCM_E_NO_MORE_ITEMS 0xE82A0125u /* an enumeration is at its end */
#define AVCM_E_NOT_FOUND 0xE82A0126u     /* nothing to enumerate */

/* AvCmInit */
#define AVCM_INIT_LOAD 1u
#define AVCM_INIT_UNLOAD 2u
/* AvCmLogin */
#define AVCM_LOGIN_SIGN 1u
#define AVCM_LOGIN_VERIFY 4u
/* AvCmOpenMsg */
#define AVCM_MSG_SIGN 0x100u
#define AVCM_MSG_VERIFY 0x200u
/* AvCmMsgSign, AvCmGetMsg */
#define AVCM_SIGN_FLAGS 0x2100000u
#define AVCM_GET_MSG_FLAGS 0x2000u
/* AvCmOpenCertEnum, AvCmMsgSetAttribute */
#define AVCM_ATTR_CERT 0x323u
#define AVCM_ENUM_FOR_SIGN 0x8000u
/* AvCmEnumGet */
#define AVCM_ENUM_FIRST 0x80u
#define AVCM_ENUM_NEXT 0x40u
/* AvCmGetCertAttr */
#define AVCM_ATTR_COUNT 0x324u
#define AVCM_ATTR_OID 0x1042u
#define AVCM_ATTR_AS_STRING 0x1043u
#define AVCM_CERT_DER 0x2du
/* AvCmGetSignAttr */
#define AVCM_SIGN_VALUE 0x12u
/* AvCmMsgVerifySign */
#define AVCM_VERIFY_AT_TIME 0x8000000u
/* AvCmVerifyCertStatus */
#define AVCM_STATUS_PARAM 0x401u
#define AVCM_STATUS_VALUE 0x402u
/* AvCmImport */
#define AVCM_IMPORT_ATTR_CERT 9u

/* Criteria of AvCmOpenCertEnum: AVCM_ATTR_CERT, a word the program does not rely on, and 0
 * when signing or the address of the message handle when verifying. */
typedef struct AVCM_CERT_CRITERIA {
    uint32_t AttrId;
    uint32_t Reserved;
    const AVCM_HANDLE* Message;
} AVCM_CERT_CRITERIA;

/* Parameter of AvCmVerifyCertStatus: AVCM_STATUS_PARAM and the address of a word holding
 * AVCM_STATUS_VALUE. */
typedef struct AVCM_STATUS_PARAMS {
    uint32_t Id;
    const uint32_t* Value;
} AVCM_STATUS_PARAMS;

/* With no buffer, *length receives the size the result needs (a text's terminating zero
 * included); with a buffer, *length says its size and receives the size written. */
typedef AVCM_RESULT (*PFN_AvCmGetErrorInfo)(AVCM_HANDLE handle, AVCM_RESULT code, uint32_t language, char* buffer,
                                             uint32_t* length, uint32_t flags);
typedef AVCM_RESULT (*PFN_AvCmCloseHandle)(AVCM_HANDLE handle, uint32_t flags);
typedef AVCM_RESULT (*PFN_AvCmInit)(uint32_t flags);
typedef AVCM_RESULT (*PFN_AvCmLogin)(const void* reserved1, uint32_t reserved2, AVCM_HANDLE* session, uint32_t flags);
typedef AVCM_RESULT (*PFN_AvCmLogout)(AVCM_HANDLE session, uint32_t flags);
typedef AVCM_RESULT (*PFN_AvCmOpenMsg)(AVCM_HANDLE session, const void* data, uint32_t length, AVCM_HANDLE* message,
                                       uint32_t flags);
typedef AVCM_RESULT (*PFN_AvCmMsgSetAttribute)(AVCM_HANDLE message, uint32_t attrId, const void* value,
                                               uint32_t reserved1, uint32_t reserved2, uint32_t flags);
typedef AVCM_RESULT (*PFN_AvCmMsgSign)(AVCM_HANDLE message, uint32_t flags);
typedef AVCM_RESULT (*PFN_AvCmGetMsg)(AVCM_HANDLE message, void* buffer, uint32_t* length, uint32_t flags);
typedef AVCM_RESULT (*PFN_AvCmOpenCertEnum)(AVCM_HANDLE session, uint32_t kind, const AVCM_CERT_CRITERIA* criteria,
                                            AVCM_HANDLE* enumeration, uint32_t flags);
typedef AVCM_RESULT (*PFN_AvCmGetCertAttr)(AVCM_HANDLE certificate, uint32_t attrId, const void* parameter,
                                           void* buffer, uint32_t* length, uint32_t flags);
typedef AVCM_RESULT (*PFN_AvCmVerifyCertStatus)(AVCM_HANDLE certificate, uint32_t kind,
                                                const AVCM_STATUS_PARAMS* parameter, uint32_t* status,
                                                uint32_t* second, uint32_t flags);
typedef AVCM_RESULT (*PFN_AvCmEnumGet)(AVCM_HANDLE enumeration, AVCM_HANDLE* certificate, uint32_t flags);
typedef AVCM_RESULT (*PFN_AvCmGetMsgParam)(AVCM_HANDLE message, uint32_t param, void* buffer, uint32_t* length,
                                           uint32_t flags);
typedef AVCM_RESULT (*PFN_AvCmGetMsgSign)(AVCM_HANDLE message, uint32_t index, AVCM_HANDLE* signature,
                                          uint32_t flags);
typedef AVCM_RESULT (*PFN_AvCmFindCertBySign)(AVCM_HANDLE signature, AVCM_HANDLE* certificate, uint32_t flags);
typedef AVCM_RESULT (*PFN_AvCmMsgVerifySign)(AVCM_HANDLE message, AVCM_HANDLE certificate, uint32_t flags);
typedef AVCM_RESULT (*PFN_AvCmGetSignAttr)(AVCM_HANDLE signature, uint32_t attrId, const void* parameter,
                                           void* buffer, uint32_t* length, uint32_t flags);
typedef AVCM_RESULT (*PFN_AvCmSetMsgContent)(AVCM_HANDLE message, const void* data, uint32_t length, uint32_t flags);
typedef AVCM_RESULT (*PFN_AvCmImport)(AVCM_HANDLE session, uint32_t kind, const void* data, uint32_t length,
                                      uint32_t reserved1, uint32_t reserved2, uint32_t flags);

#ifdef __cplusplus
}
#endif

#endif
