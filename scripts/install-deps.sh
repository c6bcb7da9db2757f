#!/usr/bin/env bash
# Puts every Debian package the simulator builds, runs and tests with on this
# machine. Packages that are already installed are left alone, so a second run
# installs nothing.
set -euo pipefail

packages=(
  # build
  build-essential cmake pkg-config clang-format
  # windows, dialogs, fonts
  qt6-base-dev qt6-qpa-plugins libgl-dev
  fonts-ipafont-gothic fonts-ipafont-mincho fonts-dseg
  # sound: decoders, MIDI, output
  libsndfile1-dev libfluidsynth-dev timgm6mb-soundfont libsdl2-dev
  # speech
  open-jtalk open-jtalk-mecab-naist-jdic
  libespeak-ng-dev espeak-ng-data libmecab-dev mecab-ipadic-utf8
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # looking at the windows headless
  xvfb xauth imagemagick xdotool
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  as_root=(sudo)
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
