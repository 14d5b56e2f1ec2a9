#!/usr/bin/env bash
# Builds everything and runs every test, in two stages:
#   1 build       the packages, then the two Windows build trees, and beside
#                 them the Wine prefix the Wine suites start from and, at the
#                 lowest priority (nice 19) through stage 2 too, the release
#                 test (the release built from scratch in two copies compared
#                 byte for byte, the second signed)
#   2 beside      the Windows-side suites under Wine, the deadline suite
#     Wine        (which times its runs) in a Wine session of its own, both
#                 at a higher priority than the rest; beside them: the
#                 native tree, its unit tests (ctest) with the Python checks,
#                 the checks of the built executables and the alert rules'
#                 promtool tests; and at the scheduler's idle priority a
#                 quick benchmark run and five bounded fuzz runs (ctest, side
#                 by side)
# Then a table of each part's wall and CPU time and when it ran, and the
# total. A part that runs beside others writes its output to
# build/test-logs/<part>.log, which is printed when the part has ended.
# Exits non-zero when any part failed.
set -euo pipefail
cd "$(dirname "$0")/.."

logs=build/test-logs
began=$(date +%s.%N)
status=0
rows=()
declare -A side_pid=()

seconds_between() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", b - a }'; }
seconds_since() { seconds_between "$1" "$(date +%s.%N)"; }

# Runs a command in a subshell that then writes the CPU time it and every
# process it waited for spent (user and system) to the file named first:
# the run is bound by two cores, so a part's cost is its CPU time more than
# its wall time.
cpu_timed() {  # file, command...
    local file=$1
    shift
    (
        rc=0
        "$@" || rc=$?
        # In this shell, not a pipeline's: a forked shell has waited for no one.
        times >"$file"
        awk 'NR == 2 { for (i = 1; i <= 2; i++) { split($i, t, /[ms]/); s += t[1] * 60 + t[2] }
                       printf "%.0f\n", s }' "$file" >"$file.sum" && mv "$file.sum" "$file"
        exit $rc
    )
}

row() {  # part, seconds, exit status, CPU seconds, seconds from the run's start to the part's
    local span=
    [ -z "${5:-}" ] || span=$(awk -v from="$5" -v took="$2" 'BEGIN { printf "%5.0f-%-5.0f", from, from + took }')
    rows+=("$(printf '%-34s %7s s %6s cpu-s %11s  %s' "$1" "$2" "${4:-?}" "$span" \
        "$([ "$3" = 0 ] && echo ok || echo "FAILED ($3)")")")
    [ "$3" = 0 ] || status=1
}

favoured() {  # niceness, command...: runs it at that (higher) priority, when allowed
    local niceness=$1
    shift
    if [ "$(id -u)" = 0 ]; then nice -n "$niceness" "$@"; else "$@"; fi
}

stage() {  # title
    rows+=("$1")
    echo "=== stage $1"
}

part() {  # name, command...: runs in the foreground
    local name=$1 start rc=0
    shift
    start=$(date +%s.%N)
    echo "--- $name"
    cpu_timed "$logs/$name.cpu" "$@" || rc=$?
    row "  $name" "$(seconds_since "$start")" $rc "$(cat "$logs/$name.cpu" 2>/dev/null)" \
        "$(seconds_between "$began" "$start")"
}

beside() {  # name, command...: starts it beside what follows; see awaited
    local name=$1
    shift
    echo "--- $name (runs beside the next parts; output in $logs/$name.log)"
    (
        start=$(date +%s.%N)
        rc=0
        cpu_timed "$logs/$name.cpu" "$@" >"$logs/$name.log" 2>&1 </dev/null || rc=$?
        echo "$(seconds_since "$start") $rc $(seconds_between "$began" "$start")" \
            >"$logs/$name.result"
    ) &
    side_pid[$name]=$!
}

awaited() {  # name: waits for a part started by beside, prints its output
    local name=$1 seconds rc from
    wait "${side_pid[$name]}" || true
    unset "side_pid[$name]"
    echo "--- $name (ran beside the others):"
    cat "$logs/$name.log"
    read -r seconds rc from <"$logs/$name.result" 2>/dev/null || { seconds=?; rc=lost; from=; }
    row "  $name" "$seconds" "$rc" "$(cat "$logs/$name.cpu" 2>/dev/null)" "$from"
}

# Interrupted, the parts still running beside end with it (with job control
# off they would not see the terminal's interrupt).
end_beside() {
    local pid
    for pid in "${side_pid[@]}"; do
        kill $(pgrep -P "$pid") "$pid" 2>/dev/null || true
    done
}
trap end_beside EXIT
trap 'exit 130' INT TERM

rm -rf "$logs"
mkdir -p "$logs"

stage '1 build'
part install-deps scripts/install-deps.sh test
# Booting the Wine prefix the suites copy needs nothing built, and spends
# much of its time waiting on Wine: it runs beside the build.
beside wine_template python3 scripts/wine_session.py template
# The release test builds two releases from scratch in copies of its own,
# needing nothing built here: from now to the end it takes the CPU the other
# parts leave, at the lowest ordinary priority (nice 19), and so still ahead
# of the benchmark and the fuzz runs at idle priority, since it is the part
# that ends last.
beside release nice -n 19 python3 tests/release/test_release.py
part build_windows scripts/build.sh
awaited wine_template

stage '2 beside the Wine suites: the native tree, its tests, the checks and the benchmark'
# The deadline suite times its runs; the other Wine suites time nothing but
# run one program after another, each start a chain of short turns on the
# CPU (the program, Wine's server). Both run at a higher priority than the
# compilers (when this runs as root, as CI does), the deadline suite higher
# still: their turns come at once, and the compilers take the rest. The
# deadline suite runs its own Wine session, in a process of its own.
beside wine_deadline favoured -10 python3 tests/wine/run_tests.py --only test_console_deadline --session deadline
beside wine favoured -5 python3 tests/wine/run_tests.py --without test_console_deadline
# The quick benchmark runs so that it cannot stop working unnoticed (a
# figure it cannot measure, or a leak, fails the run; a timing or size that
# misses its goal is only printed as missed). It takes only the CPU the
# other parts leave, at the scheduler's idle priority: its figures here are
# a busy machine's (it prints the load), bench.sh alone gives the true ones.
beside bench chrt --idle 0 scripts/bench.sh --quick
part build_native scripts/build.sh native
beside ctest ctest --test-dir build/native --output-on-failure --parallel 3 --exclude-regex '^fuzz[.]'
# Names a Python test script uses but never defines fail only when that line
# runs; catch them before anything runs.
part pyflakes pyflakes3 scripts tests res
# The console's folders include only the folders below them, and only the
# deadline reads the tick count.
part layers python3 -m unittest discover -s tests/structure
part check_pe python3 tests/release/check_pe.py build/win-i686/bin/Tallisk.exe --arch i386
part check_pe_64 python3 tests/release/check_pe.py build/win-x86_64/bin/Tallisk.exe --arch amd64
# The console's Event Log message table: one message per event ID.
part check_messages python3 tests/release/check_messages.py build/win-i686/bin/tallisk-check.exe
# Windows XP SP3 can load both release executables; the check's own tests,
# and those of the third-party notices check (the release test runs it).
part check_xp python3 tests/release/check_xp.py build/win-i686/bin/Tallisk.exe build/win-i686/bin/tallisk-check.exe
# Every source of check/ is linked into both programs.
part check_shared python3 tests/release/check_shared.py build/win-i686/bin/Tallisk.exe.map build/win-i686/bin/tallisk-check.exe.map
part check_tests python3 -m unittest discover -s tests/release -p 'test_check_*.py'
# The shipped Prometheus alert rules: promtool check rules and test rules.
part alert_rules python3 -m unittest discover -s tests/alerts -p 'test_*.py'
part bench_tests python3 -m unittest discover -s tests/wine/bench -p 'test_*.py'
awaited ctest
# The five bounded fuzz runs keep their 20 seconds each, side by side, at
# idle priority too (after the unit tests: two ctest runs in one tree would
# share its logs).
beside fuzz chrt --idle 0 ctest --test-dir build/native --output-on-failure --parallel 5 --tests-regex '^fuzz[.]'
awaited fuzz
awaited wine_deadline
awaited wine
awaited bench
awaited release

echo
echo "=== wall and CPU time of each part, and when it ran (load average now: $(cut -d' ' -f1-3 /proc/loadavg))"
printf '%s\n' "${rows[@]}"
printf '%-34s %7s s  %s\n' 'total' "$(seconds_since "$began")" "$([ $status = 0 ] && echo ok || echo FAILED)"
exit $status
