// System DLLs that are not KnownDLLs (comctl32, winmm) are never imported:
// Windows looks for an imported DLL beside the exe first, so a file of that
// name in the player's download folder would run as Ravelin. They are loaded
// at run time from the system folder only, and their few functions are
// looked up once. The imports left are KnownDLLs, which always come from
// the system (scripts/check-pe.sh keeps it so).
#pragma once

#include <windows.h>
// After windows.h, which it needs; for the types only.
#include <commctrl.h>

#include <string>

namespace ravelin {

// Every later search for a DLL by name, ours and the system's on our
// behalf, looks in the system folder only (SetDefaultDllDirectories, where
// the system has it). The first thing the program does.
void SearchDllsInSystemFolderOnly();

// The DLL of that name from the system folder, never from beside the exe;
// null when it cannot be loaded. Kept loaded for the life of the process.
HMODULE LoadSystemLibrary(const wchar_t* name);

// The DLL at path (a full path), with what it imports taken from the system
// folder only; null when it cannot be loaded.
HMODULE LoadLibraryAt(const std::wstring& path);

// comctl32.dll (version 5, the system's): InitCommonControlsEx and the
// window subclass calls. Each fails (false, 0) when comctl32 is missing.
bool InitCommonControlClasses(DWORD classes);
bool SubclassWindow(HWND window, SUBCLASSPROC procedure, UINT_PTR id, DWORD_PTR data);
bool UnsubclassWindow(HWND window, SUBCLASSPROC procedure, UINT_PTR id);
LRESULT CallNextSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// winmm.dll, loaded when first asked (LoadSoundLibrary loads it ahead, so
// no sound waits for it): PlaySoundW of a sound alias; false when it could
// not.
bool LoadSoundLibrary();
bool PlaySoundAlias(const wchar_t* alias, DWORD flags);

}  // namespace ravelin
