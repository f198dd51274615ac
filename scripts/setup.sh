#!/usr/bin/env bash
# Installs, from Debian's packages, what building, running and testing need.
# Only missing packages are installed, so a second run costs a few dpkg-query calls.
set -euo pipefail

packages=(
    # toolchain
    build-essential cmake ninja-build pkg-config clang-tidy cppcheck
    # Qt 6.4 and its plugins (xcb/offscreen platforms, SVG icons, image codecs)
    qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins
    qt6-svg-dev libqt6svg6 qt6-image-formats-plugins
    # X11 access of our own
    libxcb1-dev libxcb-shm0-dev libxcb-xinput-dev libxcb-xfixes0-dev
    libxcb-shape0-dev libxcb-composite0-dev libxcb-damage0-dev libxcb-icccm4-dev libx11-dev libgl-dev
    libturbojpeg0-dev
    # the capture sound, played through the PulseAudio (or PipeWire) server
    libpulse-dev
    # unit tests and benchmarks
    libgtest-dev googletest libgmock-dev libbenchmark-dev
    # fuzz targets: clang with libFuzzer and its sanitizer runtimes
    clang-14 libclang-rt-14-dev
    # every caption is Chinese; DejaVu (no CJK glyphs) is the tofu reference in e2e tests
    fonts-noto-cjk fonts-dejavu-core fontconfig
    # end-to-end tests: X server, window manager, input, clipboard, images
    xvfb xfonts-base xauth openbox xdotool wmctrl xclip imagemagick
    x11-utils x11-apps x11-xserver-utils procps
    # the capture sound, played into a sound server of the test's own
    pulseaudio pulseaudio-utils
    # benchmarks and the soak: peers to measure against, X resource counts, JSON reading
    scrot maim hyperfine libxcb-res0-dev python3
    # end-to-end printing: a CUPS scheduler of the test's own with a cups-pdf queue,
    # and poppler to read the PDF page back
    cups cups-client printer-driver-cups-pdf poppler-utils
)

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Abbrev}' "$p" 2>/dev/null || true)
    [[ $status == ii* ]] || missing+=("$p")
done

if ((${#missing[@]} == 0)); then
    echo "setup: all ${#packages[@]} packages present"
    exit 0
fi

if [[ $(id -u) -ne 0 ]]; then
    if command -v sudo >/dev/null; then
        sudo=(sudo)
    else
        echo "setup: missing packages (${missing[*]}) and not root, no sudo" >&2
        exit 1
    fi
else
    sudo=()
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y --no-install-recommends "${missing[@]}"
