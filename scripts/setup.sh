#!/usr/bin/env bash
# Installs the Debian 12 packages this project builds with; does nothing when all are present.
set -euo pipefail
PKGS=(g++ cmake make pkg-config clang-format googletest libgtest-dev libbenchmark-dev time
      zlib1g-dev libjpeg62-turbo-dev libicu-dev libcairo2-dev libjemalloc-dev libgoogle-perftools-dev clang
      libclang-rt-14-dev)
missing=()
for p in "${PKGS[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if ((${#missing[@]})); then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get update -qq >/dev/null
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
