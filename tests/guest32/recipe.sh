#!/bin/bash
# The guest's packages, installed inside its root folder (chroot) on the
# host. Everything here is amd64 code and runs natively; the two i386 glib
# triggers that cannot run here are run again by the guest's first boot.
# Any change to this folder's recipe, init or setup rebuilds the cached guest.
set -e
export DEBIAN_FRONTEND=noninteractive LANG=C.UTF-8
dpkg --add-architecture i386
apt-get update -q
apt-get install -y -q linux-image-amd64 initramfs-tools kmod procps psmisc \
  xvfb xauth x11-utils x11-apps xdotool fonts-arphic-ukai fonts-arphic-uming \
  cmake file
# Both Wine loaders: 32-bit programs run in a 64-bit prefix as on 64-bit Windows.
apt-get install -y -q wine wine32:i386 wine64 || true
dpkg -s wine32:i386 wine64 >/dev/null
apt-get clean
rm -rf /var/lib/apt/lists/* /usr/share/doc/* /usr/share/man/*
