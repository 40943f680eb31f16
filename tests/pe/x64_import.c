/* A 32-bit program that imports RtlVirtualUnwind, which only 64-bit
   kernel32 has (scripts/pe-imports.txt marks it x64): scripts/check-pe.sh
   must refuse it in the players' build. Linked by lld-link
   (app/CMakeLists.txt); it never runs. */
__declspec(dllimport) void __stdcall RtlVirtualUnwind(void);

void __stdcall start(void) {
  RtlVirtualUnwind();
}
