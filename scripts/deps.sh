#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# Idempotent: installs only what is missing and stays quiet when nothing is.
set -euo pipefail

# libfftw3-dev only serves as the FFT benchmark's comparison and python3-numpy only
# computes reference values in the tests; the program uses neither. stress-ng only
# loads the machine for scripts/test --stress. libbiosig-dev, libmatio-dev and
# python3-scipy are independent readers of the exported EDF and MAT files, for the tests only;
# python3-mne is the anchor of the EDF/BDF import benchmark, pigz that of the document save
# and open benchmark. libreoffice-writer-nogui reads the journal's OpenDocument export back in
# the tests. xdg-utils hands mail and help files to the desktop's programs. mold
# links the test programs several times faster than the default linker.
# Video capture: gstreamer1.0-plugins-good (v4l2 cameras, MP4 muxer), -ugly (x264enc, the H.264
# encoder), -libav (avenc_aac, the AAC encoder; the H.264 decoder of video playback), gstreamer1.0-x
# (the picture sink that video playback draws through);
# -base-apps gives gst-discoverer-1.0, with which the tests check a captured file independently.
PKGS=(g++ cmake ninja-build ccache mold pkg-config locales xvfb xauth xdotool imagemagick unzip python3 stress-ng xdg-utils pigz
      libgtest-dev libgmock-dev libbenchmark-dev libfftw3-dev python3-numpy
      libbiosig-dev libmatio-dev python3-scipy python3-mne libreoffice-writer-nogui
      libwxgtk3.2-dev libwxgtk-media3.2-dev libwxgtk-webview3.2-dev
      libpugixml-dev libnanopb-dev nanopb libedf-dev libcminpack-dev libusb-1.0-0-dev libdeflate-dev libisal-dev
      libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev gstreamer1.0-plugins-good gstreamer1.0-plugins-ugly
      gstreamer1.0-libav gstreamer1.0-plugins-base-apps gstreamer1.0-x)

missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The tests read and write numbers once under a comma-decimal locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  if ! grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
    echo 'de_DE.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  fi
  $SUDO locale-gen >/dev/null
fi
