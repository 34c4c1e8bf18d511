#!/usr/bin/env bash
# scripts/wine-test.sh PREFIX BUILD_DIR [ctest options...]
# scripts/wine-test.sh PREFIX --exec COMMAND [arguments...]
# Runs the tests of a win32 build directory (or, with --exec, one command,
# such as "wine program.exe ...") under 32-bit Wine on a virtual X
# server. PREFIX is this project's own Wine prefix, made once: a 1024x768
# virtual desktop (so display mode switches work) and no crash dialog (a
# crashing test fails instead of hanging in the debugger).
set -euo pipefail
PREFIX=$1 BUILD=$2; shift 2

export WINEPREFIX=$PREFIX WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

make_prefix() {
    rm -rf "$WINEPREFIX"
    mkdir -p "$(dirname "$WINEPREFIX")"
    wineboot -i </dev/null >/dev/null 2>&1
    wineserver -w
    local key='HKCU\Software\Wine'
    wine reg add "$key\\Explorer" /v Desktop /d Default /f >/dev/null 2>&1
    wine reg add "$key\\Explorer\\Desktops" /v Default /d 1024x768 /f >/dev/null 2>&1
    wine reg add "$key\\WineDbg" /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
    wineserver -w
    touch "$WINEPREFIX/.rd-ready"
}

if [ "${RD_IN_DISPLAY:-}" = 1 ]; then
    # Inside the virtual display: one persistent wineserver and a warm-up
    # process, so each test starts quickly and inherits no pipes.
    wineserver -p
    wine cmd /c exit </dev/null >/dev/null 2>&1 || true
    rc=0
    if [ "$BUILD" = --exec ]; then
        "$@" </dev/null || rc=$?
    else
        ctest --test-dir "$BUILD" "$@" </dev/null || rc=$?
    fi
    wineserver -k || true
    wineserver -w || true
    exit "$rc"
fi

[ -f "$WINEPREFIX/.rd-ready" ] || make_prefix
RD_IN_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$PREFIX" "$BUILD" "$@"
