#!/usr/bin/env bash
# Installs what building, running and testing Fenwa needs on Debian 12 (as root).
# Packages already present are not fetched again.
set -euo pipefail

packages=(
  build-essential cmake pkg-config clang libclang-rt-14-dev
  libsqlite3-dev libcurl4-openssl-dev ca-certificates nlohmann-json3-dev libsimdjson-dev libbrotli-dev brotli libasio-dev
  libglib2.0-dev libglib2.0-bin libgtk-3-dev libwebkit2gtk-4.1-dev libsecret-1-dev
  qt6-base-dev qt6-webengine-dev qt6-webchannel-dev libxcb1-dev libxtst-dev
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev libmicrohttpd-dev
  gstreamer1.0-libav gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev wine wine64 googletest nsis
  xvfb xauth dbus dbus-x11 gnome-keyring webkit2gtk-driver chromium fonts-wqy-microhei ffmpeg
  librsvg2-bin desktop-file-utils appstream dpkg-dev
)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  echo "Node.js 20 and npm are needed for the UI (the machine image provides them)." >&2
  exit 1
fi
