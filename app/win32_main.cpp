// Start-up and shutdown: the main window from the control table, the skin,
// the features bound by control name, the game link, the message loop.
#include <windows.h>

#include "app/bind_features.h"
#include "app/startup.h"
#include "app/win32_form_view.h"
#include "app/win32_prompt.h"
#include "app/win32_skin_library.h"
#include "cheats/win32_code_writer_port.h"
#include "gamelink/globals.h"
#include "gamelink/win32_process_port.h"

namespace {

constexpr int kIconResource = 1;

// Until the skin catalog is built in, no skin data reaches the entry.
std::span<const uint8_t> BuiltInSkinData(int) {
  return {};
}

int RunMessageLoop(HWND window) {
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    // The dialog manager gives Tab navigation and swallows Enter and Esc.
    if (IsDialogMessageW(window, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  using namespace ravelin;
  const std::wstring directory = ProgramDirectory();
  SetCurrentDirectoryW(directory.c_str());

  // Everything below lives until the process ends: the monitor and guard
  // threads are never joined and may still be running when the window closes.
  HICON icon = LoadIconW(instance, MAKEINTRESOURCEW(kIconResource));
  Win32FormView view(instance, icon, /*quitOnDestroy=*/true);
  Win32ProcessPort port;
  GameAccess game(port, GamePid);
  Win32Prompt prompt;
  Win32CodeWriterPort codeWriter;
  const FeatureContext features{view, game, prompt, codeWriter};
  BindFeatures(features);

  Win32SkinLibrary skin(directory, EmbeddedSkinLibrary(), BuiltInSkinData);
  int exitCode = 0;
  if (!view.Window()) {
    exitCode = -1;
  } else if (RunCreatedHandler(view, skin, [&] { StartGameLink(features); }) ==
             StartupResult::kSkinLibraryMissing) {
    const std::wstring text = SkinLibraryMissingText();
    MessageBoxW(nullptr, text.c_str(), std::wstring(kInfoCaption).c_str(),
                MB_OK | MB_ICONERROR | MB_TASKMODAL);
    exitCode = -1;
  } else {
    ShowWindow(view.Window(), show);
    UpdateWindow(view.Window());
    exitCode = RunMessageLoop(view.Window());
  }
  // End here, without running static destructors under threads that are
  // still running; the threads end with the process.
  ExitProcess(static_cast<UINT>(exitCode));
}
