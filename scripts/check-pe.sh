#!/bin/bash
# Static checks of the built program, with the mingw binutils only (nothing
# runs): fails when ravelin.exe or SkinH_EL.dll would not work for players.
#   check-pe.sh EXE DLL i386|x86-64 VERSION   (i386: the players' build;
#   VERSION: CMake's project version, which the build was made with)
# - both are PE images of that machine and import KnownDLLs only: Windows
#   takes those from the system folder whatever lies beside the exe, while
#   any other DLL (comctl32, winmm, msimg32, libstdc++ ...) would be looked
#   for beside the exe first, so a planted file of that name would run;
# - every function either imports is on scripts/pe-imports.txt, the reviewed
#   list of what Windows 7 SP1 has (with the first Windows of each), so that
#   a toolchain update cannot quietly bring in a function players lack;
# - the exe is a GUI program; the DLL exports SkinH_AttachRes undecorated
#   (no stdcall "@24"), and the exe asks for exactly that name; the DLL's
#   version resource carries the mark of Ravelin's own library;
# - the exe's version resource (VERSION, Chinese and English blocks, the
#   copyright naming the MIT licence) and its manifest (VERSION, asInvoker,
#   Windows 7 to 11, per-monitor DPI aware) read back.
# It also prints both files' sizes (the size table of docs/benchmarks.md).
set -euo pipefail
usage='usage: check-pe.sh EXE DLL i386|x86-64 VERSION'
exe=${1:?$usage}
dll=${2:?$usage}
machine=${3:?$usage}
version=${4:?$usage}
[[ "$version" =~ ^[0-9]+\.[0-9]+\.[0-9]+\.[0-9]+$ ]] || { echo "check-pe: version $version is not a.b.c.d" >&2; exit 2; }
case "$machine" in
  i386) tools=i686-w64-mingw32; format='PE32 .*Intel 80386' ;;
  x86-64) tools=x86_64-w64-mingw32; format='PE32\+ .*x86-64' ;;
  *) echo "check-pe: unknown machine $machine" >&2; exit 2 ;;
esac
# The KnownDLLs of every Windows Ravelin runs on, 7 to 11 (the values that
# all of them list under HKLM\SYSTEM\CurrentControlSet\Control\Session
# Manager\KnownDLLs), and ntdll, which the system maps into every process
# before anything else. Not here: comctl32, winmm and msimg32 (Ravelin loads
# what it needs of them from the system folder at run time), and DLLs known
# on some of those systems only (combase, rpcrt4, lpk, usp10 ...).
known='advapi32|clbcatq|comdlg32|gdi32|imagehlp|imm32|kernel32|msctf|msvcrt|normaliz|nsi'
known+='|ole32|oleaut32|psapi|sechost|setupapi|shell32|shlwapi|user32|wldap32|ws2_32|ntdll'
allowed="^($known)\.dll$"
status=0
fail() { echo "check-pe: $*" >&2; status=1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The reviewed imports: "dll!function first-Windows [x64]" lines.
list=$(dirname "$0")/pe-imports.txt
bad=$(awk '!/^#/ && NF && ($2 !~ /^(2000|XP|Vista|7)$/ || NF > 3 || (NF == 3 && $3 != "x64"))' "$list")
[ -z "$bad" ] || fail "$list: lines that are not 'dll!function 2000|XP|Vista|7 [x64]': $bad"
# Lines marked x64 are functions that 32-bit Windows does not have (the
# 64-bit exception and unwind calls): allowed in the x86-64 build only.
allowed_imports=$(awk -v x64="$([ "$machine" = x86-64 ] && echo 1)" \
  '!/^#/ && NF && (x64 || $3 != "x64") {print tolower(substr($1, 1, index($1, "!"))) substr($1, index($1, "!") + 1)}' \
  "$list" | sort -u)

for pe in "$exe" "$dll"; do
  # Each import as dll!function (the DLL's name in lower case); a line of the
  # table that is not "vma hint name" (an import by ordinal) is kept whole,
  # so it cannot pass.
  "$tools-objdump" -p "$pe" | awk '
    /^\tDLL Name: / {dll = tolower($3); next}
    /^\tvma:  Hint\/Ord Member-Name/ {on = 1; next}
    on && /^[ \t]*$/ {on = 0; next}
    on && /^\t[0-9a-f]+\t +[0-9]+  [^ ]+$/ {print dll "!" $3; next}
    on {print dll "!?" $0}' | sort -u >"$work/imports"
  while read -r import; do
    fail "$pe imports $import, which is not on $list (not reviewed for Windows 7 SP1)"
  done < <(comm -23 "$work/imports" <(echo "$allowed_imports"))
  file -b "$pe" | grep -qE "^$format" || fail "$pe is not a $machine PE image: $(file -b "$pe")"
  dlls=$("$tools-objdump" -p "$pe" | sed -n 's/^\s*DLL Name: //p')  # sed reads it all
  while read -r name; do
    [ -n "$name" ] || continue  # no import at all
    grep -qiE "$allowed" <<<"$name" || fail "$pe imports $name, which is no KnownDLL"
  done <<<"$dlls"
  echo "check-pe: $pe imports $(tr '\n' ' ' <<<"$dlls")"
  echo "check-pe: $pe is $(stat -c %s "$pe") bytes"
done

# No delay-loaded import: a delay-loaded DLL is looked for beside the exe
# when first called, and its functions are on no reviewed list. This
# binutils' objdump prints no delay-import table, so the PE header's data
# directory (entry 13) is read.
for pe in "$exe" "$dll"; do
  python3 - "$pe" <<'PY' || status=1
import struct, sys
path = sys.argv[1]
data = open(path, "rb").read()
try:
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    optional = pe + 24
    magic = struct.unpack_from("<H", data, optional)[0]
    if magic not in (0x10B, 0x20B):
        sys.exit(f"check-pe: {path}: optional header magic {magic:#x}, neither PE32 nor PE32+")
    directories = optional + (96 if magic == 0x10B else 112)
    count = struct.unpack_from("<I", data, directories - 4)[0]
    rva, size = struct.unpack_from("<II", data, directories + 13 * 8) if count > 13 else (0, 0)
except struct.error:
    sys.exit(f"check-pe: {path}: PE header cut short")
if rva or size:
    sys.exit(f"check-pe: {path} delay-loads DLLs (delay-import directory at {rva:#x}, {size} bytes)")
PY
done

# (Whole outputs into files first: grep -q stops reading early, and with
# pipefail the writer's broken pipe would count as a failure.)
"$tools-objdump" -p "$exe" >"$work/exe.txt"
"$tools-objdump" -p "$dll" >"$work/dll.txt"
grep -qE '^Subsystem\s+00000002\s+\(Windows GUI\)' "$work/exe.txt" ||
  fail "$exe is not a GUI program"
# The export table lists each name as "[ ordinal] name".
grep -qE '^\s*\[\s*[0-9]+\] SkinH_AttachRes$' "$work/dll.txt" ||
  fail "$dll does not export SkinH_AttachRes undecorated"
# The name the exe passes to GetProcAddress, looked for in its read-only
# data only (the resources hold the DLL itself, export table included).
"$tools-objcopy" -O binary --only-section=.rdata "$exe" "$work/rdata"
grep -qa 'SkinH_AttachRes' "$work/rdata" || fail "$exe does not ask for SkinH_AttachRes"
if grep -qaE 'SkinH_AttachRes@|_SkinH_AttachRes' "$work/rdata"; then
  fail "$exe asks for a decorated SkinH_AttachRes"
fi

# The mark in the DLL's version resource by which the exe knows its own
# library (skin/skinh_el_mark.h), read back by windres.
mark_h=$(dirname "$0")/../skin/skinh_el_mark.h
mark_name=$(sed -n 's/^#define SKINH_EL_MARK_NAME "\(.*\)"$/\1/p' "$mark_h")
mark_value=$(sed -n 's/^#define SKINH_EL_MARK_VALUE "\(.*\)"$/\1/p' "$mark_h")
"$tools-windres" -i "$dll" -O rc >"$work/dll.rc" 2>/dev/null || true  # none at all
grep -qF "VALUE \"$mark_name\", \"$mark_value\"" "$work/dll.rc" ||
  fail "$dll does not carry the mark $mark_name in its version resource"

# Resources, read back by windres as resource script.
"$tools-windres" -i "$exe" -O rc >"$work/resources.rc"
numbers=${version//./, }
for line in "FILEVERSION $numbers" "PRODUCTVERSION $numbers" 'BLOCK "080404B0"' \
  'BLOCK "040904B0"' 'VALUE "Translation", 0x804, 1200, 0x409, 1200'; do
  grep -qF "$line" "$work/resources.rc" || fail "$exe: no '$line' in its version resource"
done
for block in 080404B0 040904B0; do
  values=$(sed -n "/BLOCK \"$block\"/,/END/p" "$work/resources.rc")
  for value in '"ProductName", "Ravelin"' "\"FileVersion\", \"$version\"" \
    "\"ProductVersion\", \"$version\"" '"FileDescription", '; do
    grep -qF "VALUE $value" <<<"$values" || fail "$exe: block $block lacks VALUE $value"
  done
  grep -qE 'VALUE "LegalCopyright", L?".*MIT' <<<"$values" || fail "$exe: block $block's copyright names no MIT licence"
done
python3 - "$work/resources.rc" "$version" <<'PY' || status=1
# The manifest (resource type 24, id 1) as windres prints it: one quoted C
# string per line, quotes doubled. Parsed as XML and checked.
import re, sys, xml.etree.ElementTree as ET
rc = open(sys.argv[1], encoding="utf-8", errors="replace").read()
m = re.search(r'^1 24 .*?\nBEGIN\n(.*?)\nEND', rc, re.S | re.M)
if not m:
    sys.exit("check-pe: no manifest (RT_MANIFEST 1)")
text = "".join(re.findall(r'^\s*"(.*)"\s*$', m.group(1), re.M))
text = text.replace('""', '"').replace('\\n', '\n').replace('\\t', '\t')
root = ET.fromstring(text)
def all_named(local):
    return [e for e in root.iter() if e.tag.split('}')[-1] == local]
errors = []
identity = [e.get("version") for e in all_named("assemblyIdentity")]
if identity != [sys.argv[2]]:
    errors.append(f"assembly version {identity}, not {sys.argv[2]}")
levels = [e.get("level") for e in all_named("requestedExecutionLevel")]
if levels != ["asInvoker"]:
    errors.append(f"execution level {levels}, not asInvoker")
wanted = {"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": "7", "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": "8",
          "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": "8.1", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "10/11"}
found = {e.get("Id") for e in all_named("supportedOS")}
for guid, name in wanted.items():
    if guid not in found:
        errors.append(f"Windows {name} not among the supported systems")
awareness = [e.text.strip() for e in all_named("dpiAwareness")]
if awareness != ["PerMonitorV2, PerMonitor"]:
    errors.append(f"dpiAwareness {awareness}")
if [e.text.strip() for e in all_named("dpiAware")] != ["true/pm"]:
    errors.append("dpiAware is not true/pm")
if all_named("dependentAssembly"):
    errors.append("a dependent assembly (common controls 6?) crept in")
for error in errors:
    print(f"check-pe: manifest: {error}", file=sys.stderr)
print(f"check-pe: manifest: version {sys.argv[2]}, asInvoker, Windows 7-11, " + ", ".join(awareness))
sys.exit(1 if errors else 0)
PY
[ "$status" -eq 0 ] && echo "check-pe: $exe and $dll pass"
exit $status
