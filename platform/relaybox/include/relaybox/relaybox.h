// Relaybox: the message library through which one program of the system has another select a
// requirement or an item, our stand-in for the outside library of that name.
//
// A process addresses one target at a time: SetTargetProjectGUID names the project, a Find
// call looks among the running servers whose pipes ("NamedPipe\" + prefix + process id) carry
// the prefix for the first that answers "GetOpenedProjectGUID" with "OK," and that GUID
// (letter case ignored), and keeps the connection; the other calls send one request line over
// it. FindTargetInstance looks for the main program ("dv"). Texts are narrow (UTF-8 here;
// the pipe carries the ANSI code page). Results are non-zero for success. Replies are awaited
// for kRelayReplyTimeoutMs at most. Thread-safe; the entry points never throw.
//
// The library is loaded at run time (CMessage in the main program and the selection tools);
// the types below are the entry points' signatures, their names the export names.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

#define RELAYBOX_LIBRARY_FILE "Relaybox.so"

enum { kRelayReplyTimeoutMs = 15000, kRelayConnectTimeoutMs = 500 };

typedef int (*RelaySetTargetProjectGUID)(const char* projectGuid);
typedef int (*RelayFindTargetInstance)(void);
typedef int (*RelayUpdateRequirement)(int elementId);
typedef int (*RelaySelectRequirement)(int elementId);
typedef int (*RelayCloseMessage)(void);
typedef int (*RelaySetForeground)(void);
typedef int (*RelayFindTargetInstanceByPrefix)(const char* pipePrefix);
typedef int (*RelaySendLineMessage)(const char* line);
typedef int (*RelaySelectRequirementEx)(int elementId, int open);

#ifdef __cplusplus
}
#endif
