#!/usr/bin/env bash
# Peak memory in play: the window playing a level headless (SDL's offscreen driver, Mesa's
# software renderer with two threads), left standing, its peak resident memory (VmHWM) read
# at the end, at both looks. Each look is measured at a first start (a fresh save folder, so
# every GL program is compiled) and at a later start (the same folder again, the programs
# loaded from their binaries), runs alternating between the cases; the medians are printed,
# with where the resident memory of the last run lay.
#
#   bench/play_memory.sh [--bin PATH] [--level N] [--seconds S] [--runs R] [--from-menu]
#
# Defaults: build/release/railsite, level 5, 20 seconds, 3 runs of each case. --from-menu opens
# the level as a player does (a scenario in the window: the main menu left standing 6 s, Play,
# the level's button, the levels before it unlocked), so what the menu leaves behind counts.
set -euo pipefail

bin=build/release/railsite
level=5
seconds=20
runs=3
fromMenu=0
while [[ $# -gt 0 ]]; do
    case "$1" in
        --bin) bin=$2; shift 2 ;;
        --level) level=$2; shift 2 ;;
        --seconds) seconds=$2; shift 2 ;;
        --runs) runs=$2; shift 2 ;;
        --from-menu) fromMenu=1; shift ;;
        *) echo "play_memory.sh: unknown option '$1'" >&2; exit 2 ;;
    esac
done
[[ -x "$bin" ]] || { echo "play_memory.sh: no program at $bin (build it first)" >&2; exit 2; }
[[ "$level" =~ ^[0-9]+$ && "$seconds" =~ ^[0-9]+$ && "$runs" =~ ^[0-9]+$ ]] ||
    { echo "play_memory.sh: --level, --seconds and --runs take whole numbers" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/railsite-play-memory.XXXXXX")
trap 'rm -rf "$work"' EXIT

how=(--level "$level")
if ((fromMenu)); then
    {
        echo "# The main menu left standing, then level $level opened from its list."
        for ((n = 2; n <= level; ++n)); do echo "store set LevelUnlocked$n 1"; done
        echo "load MainMenu"
        echo "run 6"
        echo "press Menu/Menu_Panel/Play"
        echo "run 0.5"
        echo "press Menu/Level_Selection/$level"
        echo "run 1"
    } >"$work/from-menu.scn"
    how=(--scenario "$work/from-menu.scn")
    ((seconds >= 10)) || { echo "play_memory.sh: --from-menu needs --seconds 10 or more" >&2; exit 2; }
fi

# Plays the level in save folder $2 at look $1 for the set time; prints VmHWM in kB and
# leaves the resident memory's make-up in $work/last.smaps.
play() {
    local look=$1 save=$2 pid
    SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LP_NUM_THREADS=${LP_NUM_THREADS:-2} \
        "$bin" --save-dir "$save" "${how[@]}" --graphics "$look" >/dev/null 2>&1 &
    pid=$!
    sleep "$seconds"
    if ! kill -0 "$pid" 2>/dev/null; then
        echo "play_memory.sh: the game ended early ($bin ${how[*]} --graphics $look)" >&2
        exit 1
    fi
    awk '/^VmHWM:/ {print $2}' "/proc/$pid/status"
    cp "/proc/$pid/smaps" "$work/last.smaps"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
}

median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2)}'; }

# Resident kB of the last run by mapping: the LLVM library (llvmpipe's compiler), the heap,
# other anonymous memory (driver textures and buffers among it), everything else.
makeup() {
    awk '
        /^[0-9a-f]+-[0-9a-f]+ / { name = (NF >= 6) ? $6 : "[anon]"; next }
        /^Rss:/ {
            if (name ~ /libLLVM/) llvm += $2
            else if (name == "[heap]") heap += $2
            else if (name == "[anon]") anon += $2
            else other += $2
        }
        END { printf "LLVM %.1f MB, heap %.1f MB, other anonymous %.1f MB, the rest %.1f MB",
                     llvm / 1024, heap / 1024, anon / 1024, other / 1024 }' "$work/last.smaps"
}

if ((fromMenu)); then
    echo "peak memory in play (VmHWM), level $level opened from the menu, ${seconds} s in all, medians of $runs runs"
else
    echo "peak memory in play (VmHWM), level $level left standing ${seconds} s, medians of $runs runs"
fi
for look in low high; do
    kept="$work/kept-$look"
    mkdir -p "$kept"
    play "$look" "$kept" >/dev/null  # fills the folder's programs
    : >"$work/first" && : >"$work/later"
    for ((r = 0; r < runs; ++r)); do
        fresh="$work/fresh-$look-$r"
        mkdir -p "$fresh"
        play "$look" "$fresh" >>"$work/first"
        play "$look" "$kept" >>"$work/later"
    done
    printf '%-4s first start %6.1f MB, later starts %6.1f MB (%s)\n' "$look" \
        "$(median <"$work/first" | awk '{print $1 / 1024}')" \
        "$(median <"$work/later" | awk '{print $1 / 1024}')" "$(makeup)"
done
