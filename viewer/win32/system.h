// The system's headers for the Win32 shell, without the macros that would rename the
// viewer's own members (TextOut, FindText).
#ifndef LAT_VIEWER_WIN32_SYSTEM_H_
#define LAT_VIEWER_WIN32_SYSTEM_H_

#include <windows.h>  // before the other headers of the system, which need its macros

#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>

#undef TextOut
#undef FindText

#endif  // LAT_VIEWER_WIN32_SYSTEM_H_
