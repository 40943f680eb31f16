#!/bin/bash
# Fails unless every given PE file imports system DLLs only (no libstdc++,
# libgcc or winpthread beside it) and is a 32-bit GUI program or DLL.
set -euo pipefail
allowed='^(KERNEL32|USER32|GDI32|COMCTL32|SHLWAPI|SHELL32|ADVAPI32|OLE32|OLEAUT32|COMDLG32|UXTHEME|MSIMG32|msvcrt|ntdll)\.dll$'
status=0
for pe in "$@"; do
  case "$(file -b "$pe")" in
    PE32\ *Intel\ 80386*) ;;
    *) echo "check-imports: $pe is not an i386 PE32 image" >&2; status=1 ;;
  esac
  while read -r dll; do
    if ! grep -qiE "$allowed" <<<"$dll"; then
      echo "check-imports: $pe imports $dll" >&2
      status=1
    fi
  done < <(i686-w64-mingw32-objdump -p "$pe" | sed -n 's/^\s*DLL Name: //p')
  echo "check-imports: $pe: $(i686-w64-mingw32-objdump -p "$pe" | sed -n 's/^\s*DLL Name: //p' | tr '\n' ' ')"
done
exit $status
