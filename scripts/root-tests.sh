#!/usr/bin/env bash
# Runs as root the tests that skipped in a plain user's last run of scripts/test.sh because they
# need root (network namespaces and mounts of their own), and no other test:
#   sudo scripts/root-tests.sh                  the release tree
#   sudo scripts/root-tests.sh build/sanitize   another tree that scripts/test.sh ran
# The list comes from the tree's last CTest log (Testing/Temporary/LastTest.log): every test
# whose GoogleTest skip reason begins with "needs root". CTest runs them in a mount namespace of
# its own with a tmpfs on the tree's Testing folder, so its logs, root's, go when it ends and the
# user's log stays as it was; nothing of root's may be left in the tree (checked). Fails when a
# test of the list fails, skips again or did not run, when a test skipped in the user's run for
# another reason (nothing here runs it), or when a case inside a part of a program skipped for
# want of root (its skip names no test: declare it ALONE in its velmora_add_tests). It fails too
# when the log cannot be that of a plain user's whole run, which alone names every test that needs
# root: a log of a run of part of the tests (ctest -R ... replaces the log; the tests that need
# root that it names are run all the same), of a run that ran none (ctest -N), or of a whole run in
# which no test skipped for want of root (one as root).
set -euo pipefail
cd "$(dirname "$0")/.."

dir="${1:-build/release}"  # relative to the checkout, or absolute
log="$dir/Testing/Temporary/LastTest.log"
if [ "$(id -u)" -ne 0 ]; then
    echo "$0: these tests need root: sudo $0 $dir" >&2
    exit 2
fi
if [ ! -f "$log" ]; then
    echo "$0: $dir has no CTest log: run scripts/test.sh (as the user) first" >&2
    exit 2
fi

needs_root=()
problems=()
alone=" declare the case ALONE in its program's velmora_add_tests"
first_step="run scripts/test.sh (as the user) first"
# Notes a problem, its words "$@" (one line).
problem() {
    problems+=("$*")
}
# The tests the log's run ran, each named with the number of tests the tree had then
# ("<n>/<count> Test: <name>").
mapfile -t counts < <(sed -n 's|^[0-9]*/\([0-9]*\) Test: .*|\1|p' "$log")
if [ ${#counts[@]} -eq 0 ]; then
    problem "its last CTest log names no test that ran (a run that selected none, or ctest -N):" \
        "the tests that need root are not known: $first_step"
elif [ ${#counts[@]} -lt "${counts[0]}" ]; then
    problem "its last CTest log is of a run of ${#counts[@]} of its ${counts[0]} tests (ctest -R," \
        "-E or -L), so it may not name every test that needs root: $first_step"
fi
while IFS= read -r line; do
    test="${line%%$'\t'*}"
    line="${line#*$'\t'}"
    place="${line%%$'\t'*}"
    reason="${line#*$'\t'}"
    if [[ "$reason" != "needs root"* ]]; then
        problems+=("skipped for another reason, so not run here: $test${place:+ ($place)}: $reason")
    elif [ -n "$place" ]; then
        problems+=("a case in a part needs root, and a part names no case: $test ($place):$alone")
    else
        needs_root+=("$test")
    fi
done < <(awk -v fields=1 -f scripts/skipped-tests.awk "$log")

status=0
ran=()
if [ ${#needs_root[@]} -eq 0 ]; then
    echo "== no test of $dir skipped for want of root in its last run"
    # A plain user's whole run skips every test that needs root, and there are such tests.
    if [ ${#counts[@]} -gt 0 ] && [ ${#counts[@]} -ge "${counts[0]}" ]; then
        problem "no test of its last run skipped for want of root, as none of a run as root" \
            "does: $first_step"
    fi
else
    pattern="^($(printf '%s\n' "${needs_root[@]}" | sed 's/[][\.*^$+?(){}|]/\\&/g' |
                  paste -sd '|'))\$"
    root_log="$(mktemp)"
    stamp="$(mktemp)"
    trap 'rm -f "$root_log" "$stamp"' EXIT
    unshare --mount -- bash -c '
        source scripts/ctest-run.sh
        mount -t tmpfs none "$1/Testing" || exit 1
        run_ctest "$1" -R "$2"
        status=$?
        cp "$1/Testing/Temporary/LastTest.log" "$3" || exit 1
        exit "$status"' root-tests "$dir" "$pattern" "$root_log" || status=$?

    mapfile -t ran < <(sed -n 's|^[0-9]*/[0-9]* Test: ||p' "$root_log" | sort)
    while IFS= read -r test; do
        problems+=("did not run (no such test in the tree now): $test")
    done < <(comm -23 <(printf '%s\n' "${needs_root[@]}" | sort) <(printf '%s\n' "${ran[@]}"))
    while IFS= read -r line; do
        problems+=("skipped as root too: $line")
    done < <(awk -f scripts/skipped-tests.awk "$root_log")
    if [ "$(stat -c %u "$dir")" -ne 0 ]; then
        while IFS= read -r file; do
            problems+=("a file of root's was left in the user's tree: $file")
        done < <(find "$dir" -newer "$stamp" -uid 0 -print)
    fi
fi

echo "== root step on $dir: ran ${#ran[@]} of the ${#needs_root[@]} tests that skipped for want" \
     "of root${ran[0]:+:}"
for test in "${ran[@]}"; do echo "   $test"; done
if [ ${#problems[@]} -ne 0 ]; then
    echo "== root step on $dir: not done:"
    printf '   %s\n' "${problems[@]}"
    [ "$status" -ne 0 ] || status=1
fi
exit "$status"
