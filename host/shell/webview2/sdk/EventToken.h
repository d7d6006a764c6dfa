#pragma once
// WebView2.h includes "EventToken.h"; mingw-w64 ships that header as
// eventtoken.h only, which a case-sensitive file system does not find. This
// folder comes first on the window backend's include path and declares the
// one type WebView2.h takes from it, under the system header's own guard so
// that whichever of the two comes first is the only definition.
#ifndef __eventtoken_h__
#define __eventtoken_h__
#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif
typedef struct EventRegistrationToken {
  INT64 value;
} EventRegistrationToken;
#ifdef __cplusplus
}
#endif
#endif
