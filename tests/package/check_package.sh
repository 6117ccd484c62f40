#!/usr/bin/env bash
# Checks a built package the way a user meets it: unpacks it into a scratch
# root (dpkg -x, nothing installed on this machine), validates its desktop
# entry, AppStream metainfo, manual pages and the package itself, then runs the
# programs from the scratch root on the offscreen platform.
#
#   tests/package/check_package.sh build-package/kronvel_2.0_amd64.deb
#
# Every file the programs could write goes under the scratch folder: HOME and
# the XDG folders point there, so no user's settings or machine state is read
# or touched.
set -euo pipefail

deb=$(realpath "$1")
PAINT_TIMEOUT_SECONDS=${PAINT_TIMEOUT_SECONDS:-60}

scratch=$(mktemp -d)
program_pid=""
cleanup() {
  if [ -n "$program_pid" ]; then kill "$program_pid" 2> /dev/null || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT

failures=0
pass() { echo "  ok    $1"; }
fail() {
  echo "  FAIL  $1" >&2
  failures=$((failures + 1))
}
# Runs "$@" quietly; on failure shows its output.
check() {
  local what=$1
  shift
  if "$@" > "$scratch/out" 2>&1; then pass "$what"; else
    fail "$what"
    sed 's/^/        /' "$scratch/out" >&2
  fi
}

root=$scratch/root
mkdir -p "$root" "$scratch/home" "$scratch/config" "$scratch/data" "$scratch/state" \
  "$scratch/cache" "$scratch/runtime"
chmod 700 "$scratch/runtime"
dpkg -x "$deb" "$root"
echo "== $(basename "$deb") unpacked into a scratch root"

# The files a desktop user expects, where Debian puts them.
expected=(
  usr/bin/kronvel2
  usr/bin/kronvel-report
  usr/share/kronvel/kronvel2.HLP
  usr/share/kronvel/report.schema.json
  usr/share/applications/kronvel2.desktop
  usr/share/icons/hicolor/scalable/apps/kronvel2.svg
  usr/share/metainfo/org.kronvel.kronvel2.metainfo.xml
  usr/share/man/man1/kronvel2.1.gz
  usr/share/man/man1/kronvel-report.1.gz
  usr/share/doc/kronvel/copyright
  usr/share/doc/kronvel/changelog.gz
)
for file in "${expected[@]}"; do
  if [ -f "$root/$file" ]; then pass "$file"; else fail "$file is missing"; fi
done

echo "== validators"
check "desktop-file-validate" desktop-file-validate "$root"/usr/share/applications/*.desktop
check "appstreamcli validate --no-net" appstreamcli validate --no-net \
  "$root"/usr/share/metainfo/*.metainfo.xml
# Every program in the package has its manual page, and each page renders
# without a complaint from man or groff.
for binary in "$root"/usr/bin/*; do
  name=$(basename "$binary")
  page="$root/usr/share/man/man1/$name.1.gz"
  if [ ! -f "$page" ]; then
    fail "manual page of $name is missing"
    continue
  fi
  LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" > "$scratch/page.txt" 2> "$scratch/page.err" || true
  if [ -s "$scratch/page.err" ] || ! grep -q '^NAME' "$scratch/page.txt"; then
    fail "man $name renders cleanly"
    sed 's/^/        /' "$scratch/page.err" >&2
  else
    pass "man $name renders cleanly"
  fi
done
# No error and no warning: a warning kept on purpose is suppressed here by
# name, with the reason beside it. (None at present.)
check "lintian" lintian --fail-on error,warning --no-tag-display-limit "$deb"

echo "== the programs, run from the scratch root (offscreen)"
run_env=(
  env -i PATH=/usr/bin:/bin LANG=C.UTF-8
  HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data"
  XDG_STATE_HOME="$scratch/state" XDG_CACHE_HOME="$scratch/cache"
  XDG_RUNTIME_DIR="$scratch/runtime" QT_QPA_PLATFORM=offscreen
)

# kronvel2: a bad machine setting stops it before any window, with exit code 2.
set +e
"${run_env[@]}" KRONVEL_MACHINE=no-such-key=1 "$root/usr/bin/kronvel2" > /dev/null 2> "$scratch/bad.err"
status=$?
set -e
if [ "$status" -eq 2 ] && grep -q 'KRONVEL_MACHINE' "$scratch/bad.err"; then
  pass "kronvel2 refuses a bad KRONVEL_MACHINE with exit code 2"
else
  fail "kronvel2 with a bad KRONVEL_MACHINE: exit code $status"
  sed 's/^/        /' "$scratch/bad.err" >&2
fi

# kronvel2: paints its window and uses the help file of the unpacked tree.
"${run_env[@]}" KRONVEL_REPORT_FIRST_PAINT=1 KRONVEL_REPORT_HELP_FILE=1 \
  KRONVEL_MACHINE=start=1999-12-31T23:59:50 "$root/usr/bin/kronvel2" \
  > /dev/null 2> "$scratch/run.err" &
program_pid=$!
for _ in $(seq $((PAINT_TIMEOUT_SECONDS * 10))); do
  grep -q '^first-paint ' "$scratch/run.err" && break
  kill -0 "$program_pid" 2> /dev/null || break
  sleep 0.1
done
if grep -q '^first-paint ' "$scratch/run.err"; then
  pass "kronvel2 paints its window"
else
  fail "kronvel2 painted no window within ${PAINT_TIMEOUT_SECONDS}s"
  sed 's/^/        /' "$scratch/run.err" >&2
fi
help_line=$(grep '^help-file ' "$scratch/run.err" || true)
if [[ "$help_line" =~ ^help-file\ $root/usr/share/kronvel/kronvel2\.HLP\ topics=[1-9] ]]; then
  pass "kronvel2 reads the help file of the unpacked data folder"
else
  fail "kronvel2's help file: ${help_line:-no report}"
fi
# SIGTERM closes the window as a user would: status 128 + 15, and the
# machine's CMOS written to the state folder it was given.
status=none
if kill -0 "$program_pid" 2> /dev/null; then
  kill -TERM "$program_pid"
  set +e
  wait "$program_pid"
  status=$?
  set -e
fi
program_pid=""
if [ "$status" = 143 ]; then
  pass "kronvel2 ends on SIGTERM with exit code 143"
else
  fail "kronvel2 on SIGTERM: exit code $status"
  sed 's/^/        /' "$scratch/run.err" >&2
fi
if [ -s "$scratch/state/kronvel/cmos" ]; then
  pass "kronvel2 keeps its CMOS in the state folder it was given"
else
  fail "kronvel2 wrote no CMOS file to $scratch/state/kronvel"
fi

# kronvel-report: the whole set of tests on one profile, with --strict.
set +e
"${run_env[@]}" "$root/usr/bin/kronvel-report" --strict --profile chip-century \
  > "$scratch/report.txt" 2> "$scratch/report.err"
status=$?
set -e
if [ "$status" -eq 0 ] && grep -q '^0 of 41 rows failed$' "$scratch/report.txt"; then
  pass "kronvel-report runs the tests of a profile"
else
  fail "kronvel-report --strict --profile chip-century: exit code $status"
  sed 's/^/        /' "$scratch/report.err" >&2
fi

# Its JSON follows the schema the package installs beside it.
if "${run_env[@]}" "$root/usr/bin/kronvel-report" --format json --profile at > "$scratch/report.json" &&
  python3 -c 'import json, sys, jsonschema
jsonschema.Draft202012Validator(json.load(open(sys.argv[1]))).validate(json.load(open(sys.argv[2])))' \
    "$root/usr/share/kronvel/report.schema.json" "$scratch/report.json"; then
  pass "kronvel-report's JSON follows the installed schema"
else
  fail "kronvel-report's JSON does not follow usr/share/kronvel/report.schema.json"
fi

if [ "$failures" -ne 0 ]; then
  echo "package check: $failures failed" >&2
  exit 1
fi
echo "package check: all passed"
