// Stands in for the system's viewer of .html files: registered as their
// "open" command by the start-up test, it writes the address it was given
// (its last argument) to the file named by its first, as UTF-16.
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 2;
  HANDLE file = CreateFileW(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  DWORD written = 0;
  const DWORD size = static_cast<DWORD>(lstrlenW(argv[argc - 1]) * sizeof(wchar_t));
  const bool ok = WriteFile(file, argv[argc - 1], size, &written, nullptr) && written == size;
  CloseHandle(file);
  return ok ? 0 : 1;
}
