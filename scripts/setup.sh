#!/usr/bin/env bash
# Installs, from Debian's packages, what building and running need ("run"), or that and
# what testing needs ("test", the default). Only missing packages are installed, so a
# second run costs a few dpkg-query calls.
set -euo pipefail

# What building and running the program need (scripts/run.sh).
run_packages=(
    # toolchain
    build-essential cmake ninja-build pkg-config
    # Qt 6.4: widgets, the xcb platform, SVG icons, and Qt's own texts in Chinese
    qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-svg-dev
    qt6-translations-l10n
    # X11 access of our own, and the JPEG encoder
    libxcb1-dev libxcb-shm0-dev libxcb-xinput-dev
    libxcb-shape0-dev libxcb-composite0-dev
    libturbojpeg0-dev
    # the clipboard's PNG: zlib for its compressed stream
    zlib1g-dev
    # the capture sound, played through the PulseAudio (or PipeWire) server
    libpulse-dev
    # every caption is Chinese; fontconfig's cache has the fonts found at once at start-up
    fonts-noto-cjk fontconfig
)

# What testing adds (scripts/test.sh).
test_packages=(
    # static analysis
    clang-tidy cppcheck
    # unit tests and benchmarks
    libgtest-dev libbenchmark-dev
    # fuzz targets: clang with libFuzzer and its sanitizer runtimes
    clang-14 libclang-rt-14-dev
    # DejaVu (no CJK glyphs) is the tofu reference in the text tool's tests
    fonts-dejavu-core
    # end-to-end tests: X server, window manager, input, clipboard, images, X clients
    xvfb openbox xdotool wmctrl xclip imagemagick x11-utils x11-apps
    # xrdb for a scaled display, xrandr for a monitor layout
    x11-xserver-utils
    # the widgets' texts, read through the accessibility bus of a D-Bus session of the test's own
    dbus-daemon at-spi2-core python3-pyatspi
    # the capture sound, played into a sound server of the test's own
    pulseaudio pulseaudio-utils
    # benchmarks and the soak: peers to measure against, X resource counts, JSON reading
    scrot maim hyperfine libxcb-res0-dev python3
    # end-to-end printing: a CUPS scheduler of the test's own with a cups-pdf queue,
    # and poppler to read the PDF page back
    cups cups-client printer-driver-cups-pdf poppler-utils
    # end-to-end input method: fcitx5 with pinyin on a session bus of the test's own,
    # reached through its Qt 6 frontend
    fcitx5 fcitx5-frontend-qt6 fcitx5-chinese-addons
    # end-to-end clipboard hand-over at exit: real clipboard managers on a session bus
    xfce4-clipman copyq copyq-plugins dbus-x11
)

case ${1:-test} in
    run) packages=("${run_packages[@]}") ;;
    test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
    *)
        echo "usage: $0 [run|test]" >&2
        exit 2
        ;;
esac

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
