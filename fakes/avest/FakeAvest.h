/* Driving functions of the stand-in Avest library (libfake-avest.so). Tests dlopen the same
 * file the signature component loads and reach these by name. */
#ifndef VG_FAKE_AVEST_H
#define VG_FAKE_AVEST_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Forgets scripts, attribute certificates, the log and the open handles. */
void FakeAvestReset(void);
/* The signer's key and certificate, PEM. */
int FakeAvestSetSigner(const char* keyPem, const char* certPem);
/* From now on the entry point returns code instead of doing its work (0 clears). */
void FakeAvestScript(const char* entry, uint32_t code);
/* Adds an attribute certificate: attributes as "oid=text" lines; status as
 * AvCmVerifyCertStatus reports it. Texts are Windows-1251. */
void FakeAvestAddAttributeCertificate(const char* attributes, uint32_t status);
/* From now on the entry point reports its result's length wrongly: 0 for the size, or, with a
 * buffer, one byte more than the buffer holds (0 clears). */
#define FAKE_AVEST_LENGTH_ZERO 1
#define FAKE_AVEST_LENGTH_OVER 2
void FakeAvestMisreport(const char* entry, int how);
/* The next call of entry waits inside until FakeAvestRelease. */
void FakeAvestHold(const char* entry);
int FakeAvestWaitHeld(int milliseconds); /* 1 when a call is held */
void FakeAvestRelease(void);
/* The calls so far, one line each: name(arguments). Valid until the next call here. */
const char* FakeAvestLog(void);
/* Handles and sessions still open. */
int FakeAvestOpenHandles(void);
int FakeAvestOpenSessions(void);
/* What AvCmImport received last. */
int FakeAvestImported(const char** data, uint32_t* length);

#ifdef __cplusplus
}
#endif

#endif
