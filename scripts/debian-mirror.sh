#!/bin/bash
# Sourced: debian_mirror SUITE prints the Debian mirror this machine's apt
# uses for SUITE, so that no host is named in any file of ours.
debian_mirror() {
  local s=$1 m=
  m=$(awk -v s="$s" '/^URIs:/ {u = $2} /^Suites:/ {for (i = 2; i <= NF; i++) if ($i == s) {print u; exit}}' \
    /etc/apt/sources.list.d/*.sources 2>/dev/null || true)
  [ -n "$m" ] || m=$(awk -v s="$s" '$1 == "deb" && $3 == s {print $2; exit}' /etc/apt/sources.list 2>/dev/null || true)
  [ -n "$m" ] || { echo "no $s mirror in this machine's apt sources" >&2; return 1; }
  echo "$m"
}
