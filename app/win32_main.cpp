// Start-up and shutdown: the main window from the control table, the skin,
// the features bound by control name, the game link, the message loop.
#include <windows.h>

#include <cstdlib>

#include "app/bind_features.h"
#include "app/startup.h"
#include "app/switch_keys.h"
#include "app/win32_guide_shelf.h"
#include "app/win32_skin_library.h"
#include "app/win32_switch_keys.h"
#include "cheats/win32_code_writer_port.h"
#include "gamelink/denied_write_notice.h"
#include "gamelink/globals.h"
#include "gamelink/win32_process_port.h"
#include "gamelink/win32_window_port.h"
#include "skin/skin_catalog.h"
#include "ui/win32_form_view.h"
#include "ui/win32_prompt.h"
#include "ui/win32_system_dlls.h"

namespace {

constexpr int kIconResource = 1;

int RunMessageLoop(HWND window) {
  MSG msg;
  for (;;) {
    // Under Wine a thread reads its windows' X events only when it waits,
    // and GetMessage waits only on an empty queue: at start-up, with every
    // control painted and the first readings shown, the queue stays full
    // for a second or more. Among those events is the keyboard as it was
    // when the window appeared; read that late, Wine takes it for the
    // present and lets go of the Ctrl and Alt the player holds in the game,
    // which then gets a switch key's digit instead of us. A wait that
    // returns at once reads them first; on Windows it only returns.
    MsgWaitForMultipleObjectsEx(0, nullptr, 0, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (GetMessageW(&msg, nullptr, 0, 0) <= 0) break;
    // The dialog manager gives Tab navigation and swallows Enter and Esc.
    if (IsDialogMessageW(window, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}

}  // namespace

// libstdc++'s default terminate handler prints the uncaught exception's
// demangled type to stderr, which a GUI program does not have; it brings the
// demangler along (46 KB of the i686 exe). Ours ends the program the same way,
// without the message.
namespace __gnu_cxx {
void __verbose_terminate_handler() {
  std::abort();
}
}  // namespace __gnu_cxx

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  using namespace ravelin;
  // Before anything can load a DLL by name: none comes from beside the exe.
  SearchDllsInSystemFolderOnly();
  const std::wstring directory = ProgramDirectory();
  SetCurrentDirectoryW(directory.c_str());

  // Everything below lives until the process ends; only the game link's
  // threads are stopped, after the message loop.
  HICON icon = LoadIconW(instance, MAKEINTRESOURCEW(kIconResource));
  Win32FormView view(instance, icon, /*quitOnDestroy=*/true);
  Win32ProcessPort processes;
  Win32Prompt prompt;
  // Every transfer goes through the notice: a game whose process refuses the
  // trainer's writes is told about once, instead of each write failing silently.
  DeniedWriteNotice port(processes, view, prompt);
  GameAttachment attachment;
  GameAccess game(port, attachment);
  Win32CodeWriterPort codeWriter;
  Win32WindowPort windows;
  Win32GuideShelf guides(directory);
  std::unique_ptr<GameLink> gameLink =
      BindFeatures({view, game, prompt, codeWriter, port, windows, attachment,
                    reinterpret_cast<WindowHandle>(view.Window()), guides});

  Win32FeedbackSounds sounds;
  KeyDispatcher keyDispatcher(view, game, codeWriter, sounds, prompt);
  Win32SkinLibrary skin(directory, EmbeddedSkinLibrary(), BuiltInSkin);
  int exitCode = 0;
  if (!view.Window()) {
    exitCode = -1;
  } else if (const StartupResult result = RunCreatedHandler(view, skin, [&] { gameLink->Start(); });
             result != StartupResult::kRunning) {
    const std::wstring text = result == StartupResult::kSkinLibraryNotOurs
                                  ? SkinLibraryNotOursText()
                                  : SkinLibraryMissingText();
    MessageBoxW(nullptr, text.c_str(), std::wstring(kInfoCaption).c_str(),
                MB_OK | MB_ICONERROR | MB_TASKMODAL);
    exitCode = -1;
  } else {
    // Registered on the window's thread; released when the window goes.
    Win32SwitchKeys switchKeys(view, keyDispatcher);
    ShowWindow(view.Window(), show);
    UpdateWindow(view.Window());
    exitCode = RunMessageLoop(view.Window());
  }
  // The monitor and the guards stop before the process ends; everything else
  // is left to the end of the process.
  gameLink.reset();
  ExitProcess(static_cast<UINT>(exitCode));
}
