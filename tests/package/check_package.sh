#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks a built package the way a user meets it: unpacks it into a scratch
# root (dpkg -x, nothing installed on this machine), validates its desktop
# entry, AppStream metainfo, manual pages and the package itself (and the
# source package, when given), checks what makes it build the same twice, then
# runs the programs from the scratch root on the offscreen platform.
#
#   tests/package/check_package.sh build-package/kronvel_2.0_amd64.deb [build-package/kronvel_2.0.dsc]
#
# SOURCE_DATE_EPOCH is the time the package's files must carry; without it, the
# time of the package's changelog entry, as dpkg-buildpackage takes it.
#
# Every file the programs could write goes under the scratch folder: HOME and
# the XDG folders point there, so no user's settings or machine state is read
# or touched.
set -euo pipefail

deb=$(realpath "$1")
dsc=${2:+$(realpath "$2")}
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
  usr/bin/kronvel-dos
  usr/share/kronvel/kronvel2.HLP
  usr/share/kronvel/report.schema.json
  usr/share/applications/org.kronvel.kronvel2.desktop
  usr/share/icons/hicolor/scalable/apps/kronvel2.svg
  usr/share/metainfo/org.kronvel.kronvel2.metainfo.xml
  usr/share/man/man1/kronvel2.1.gz
  usr/share/man/man1/kronvel-report.1.gz
  usr/share/man/man1/kronvel-dos.1.gz
  usr/share/man/man7/kronvel.7.gz
  usr/share/doc/kronvel/copyright
  usr/share/doc/kronvel/changelog.gz
  usr/share/doc/kronvel/report-format.md.gz
  usr/share/doc/kronvel/emulated-pc.md.gz
  usr/share/doc/kronvel/dos-programs.md.gz
  usr/share/doc/kronvel/host-machine.md.gz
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
  if [ ! -f "$root/usr/share/man/man1/$name.1.gz" ]; then fail "manual page of $name is missing"; fi
done
mkdir -p "$scratch/pages"
for page in "$root"/usr/share/man/man*/*.gz; do
  name=$(basename "$page" .gz)
  rendered=$scratch/pages/$name.txt
  LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" > "$rendered" 2> "$scratch/page.err" || true
  if [ -s "$scratch/page.err" ] || ! grep -q '^NAME' "$rendered"; then
    fail "man $name renders cleanly"
    sed 's/^/        /' "$scratch/page.err" >&2
  else
    pass "man $name renders cleanly"
  fi
  # At 80 columns an example command goes on over a line only after a "\",
  # so that pasting it runs one command; no markup is left unrendered.
  if awk '/^[A-Z]/ { examples = ($0 == "EXAMPLES") }
      examples && /^           [^ ]/ && last ~ /^           [^ ]/ && last !~ /\\$/ { bad = 1; print }
      { last = $0 } END { exit !bad }' "$rendered" > "$scratch/wrapped"; then
    fail "man $name: an example wraps into a second command: $(head -n1 "$scratch/wrapped")"
  elif grep -nE '(^|[^[:alnum:]])_[[:alpha:]]+_([^[:alnum:]]|$)|(^|[ +])\*[[:alpha:]-]+\*' "$rendered" > "$scratch/markup"; then
    fail "man $name: markup left as text: $(head -n1 "$scratch/markup")"
  else
    pass "man $name: examples paste as one command each, no markup left"
  fi
done
# `man kronvel`, the package's name, finds the overview, which points to every program.
overview=$(man -M "$root/usr/share/man" -w kronvel 2> /dev/null || true)
unnamed=()
for binary in "$root"/usr/bin/*; do
  grep -qF "$(basename "$binary")(1)" "$scratch/pages/kronvel.7.txt" 2> /dev/null ||
    unnamed+=("$(basename "$binary")")
done
if [ "$overview" = "$root/usr/share/man/man7/kronvel.7.gz" ] && [ ${#unnamed[@]} -eq 0 ]; then
  pass "man kronvel: the overview, pointing to every program"
else
  fail "man kronvel finds ${overview:-nothing}, an overview that does not point to ${unnamed[*]:-them}"
fi
# Both programs' pages name the schema and the documentation the package installs.
for name in kronvel2.1 kronvel-report.1; do
  missing=()
  for named in /usr/share/kronvel/report.schema.json /usr/share/doc/kronvel/ \
    report-format.md emulated-pc.md host-machine.md; do
    grep -qF "$named" "$scratch/pages/$name.txt" || missing+=("$named")
  done
  if [ ${#missing[@]} -eq 0 ]; then pass "man $name names the schema and the docs"; else
    fail "man $name does not name ${missing[*]}"
  fi
done
# What the package says of the computer's clocks is what the programs do: the
# description, the metainfo and the manual page each say that machine=host
# writes the RTC, and system-clock=writable the system clock.
dpkg-deb -f "$deb" Description > "$scratch/description"
for text in "$scratch/description" "$root/usr/share/metainfo/org.kronvel.kronvel2.metainfo.xml" \
  "$scratch/pages/kronvel2.1.txt"; do
  flat=$(tr -s ' \n' '  ' < "$text" | sed 's/‐ //g; s/- \([a-z]\)/-\1/g')
  if [[ "$flat" == *"machine=host"*"real-time clock"*"system-clock=writable"*"system clock"* ||
    "$flat" == *"machine=host"*"RTC"*"system-clock=writable"*"system clock"* ]] &&
    [[ "$flat" != *"never on the host's clock"* && "$flat" != *"host's clock is never touched"* ]]; then
    pass "$(basename "$text") says what machine=host and system-clock=writable write"
  else
    fail "$(basename "$text") does not say that machine=host writes the RTC and system-clock=writable the system clock"
  fi
done
# lintian as a packager runs it: no error, no warning and no pedantic tag; an
# info tag is shown but does not fail. A tag kept on purpose is overridden in
# debian/kronvel.lintian-overrides, with the reason beside it.
lintian_packages=("$deb")
if [ -n "$dsc" ]; then lintian_packages+=("$dsc"); fi
if lintian --fail-on error,warning,pedantic -I -E --pedantic --no-tag-display-limit \
  "${lintian_packages[@]}" > "$scratch/lintian" 2>&1; then
  pass "lintian --pedantic on ${lintian_packages[*]##*/}"
  grep '^[IX]: ' "$scratch/lintian" | sed 's/^/        /' || true
else
  fail "lintian --pedantic on ${lintian_packages[*]##*/}"
  grep -v '^running with root' "$scratch/lintian" | sed 's/^/        /' >&2
fi

echo "== metadata"
metainfo=$root/usr/share/metainfo/org.kronvel.kronvel2.metainfo.xml
zcat "$root/usr/share/doc/kronvel/changelog.gz" > "$scratch/changelog"
version=$(dpkg-parsechangelog -l "$scratch/changelog" -S Version)
changed=$(date -u -d "$(dpkg-parsechangelog -l "$scratch/changelog" -S Date)" +%F)
# The first <release> is the newest; the attributes in either order.
release=$(grep -m1 -o '<release [^>]*>' "$metainfo" || true)
if [[ "$release" == *"version=\"$version\""* && "$release" == *"date=\"$changed\""* ]] &&
  grep -q '</description>' <<< "$(sed -n '/<release /,/<\/release>/p' "$metainfo")"; then
  pass "metainfo's newest release is the changelog's $version of $changed, with notes"
else
  fail "metainfo's newest release ${release:-none} is not the changelog's $version of $changed with notes"
fi
if [ "$(dpkg-deb -f "$deb" Version)" = "$version" ]; then pass "package version $version"; else
  fail "package version $(dpkg-deb -f "$deb" Version) is not the changelog's $version"
fi
app_id=$(sed -n 's:.*<id>\(.*\)</id>.*:\1:p' "$metainfo")
if [ -f "$root/usr/share/applications/$app_id.desktop" ] &&
  grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo"; then
  pass "desktop entry named after the AppStream id $app_id, and launchable"
else
  fail "no desktop entry $app_id.desktop launched by the metainfo"
fi
if grep -q '<project_license>MIT</project_license>' "$metainfo" &&
  grep -q '^License: Expat$' "$root/usr/share/doc/kronvel/copyright"; then
  pass "MIT licence in the metainfo and the copyright file"
else
  fail "the metainfo's or the copyright file's licence is not MIT"
fi

# What makes two builds of one commit byte-identical, checked on this one
# build: one time on every file and member, no time or name inside the gzip
# files, manual pages dated by that time, no compiler notes and no path of
# the build folder in any file.
echo "== reproducible"
epoch=${SOURCE_DATE_EPOCH:-$(dpkg-parsechangelog -l "$scratch/changelog" -S Timestamp)}
stamp=$(date -u -d "@$epoch" '+%F %T')
times=$(dpkg-deb --fsys-tarfile "$deb" | TZ=UTC tar -tv --full-time -f - | awk '{print $4" "$5}' | sort -u)
ctimes=$(dpkg-deb --ctrl-tarfile "$deb" | TZ=UTC tar -tv --full-time -f - | awk '{print $4" "$5}' | sort -u)
if [ "$times" = "$stamp" ] && [ "$ctimes" = "$stamp" ]; then pass "every file dated $stamp"; else
  fail "files dated other than $stamp: ${times//$'\n'/, }; control files: ${ctimes//$'\n'/, }"
fi
check "ar members dated $stamp" python3 -c '
import sys
data = open(sys.argv[1], "rb").read()
at, bad = 8, []
while at < len(data):
    name, mtime, size = data[at:at + 16].strip(), int(data[at + 16:at + 28]), int(data[at + 48:at + 58])
    if mtime != int(sys.argv[2]): bad.append(f"{name.decode()} {mtime}")
    at += 60 + size + size % 2
sys.exit(", ".join(bad) or None)' "$deb" "$epoch"
check "gzip files without a time or name inside" python3 -c '
import pathlib, sys
bad = [str(p) for p in pathlib.Path(sys.argv[1]).rglob("*.gz")
       if (h := p.read_bytes()[:10])[4:8] != bytes(4) or h[3] & 0x08]
sys.exit(" ".join(bad) or None)' "$root"
man_dates=$(for page in "$root"/usr/share/man/man*/*.gz; do zcat "$page" | sed -n 's/^\.TH "[^"]*" "[^"]*" "\([^"]*\)".*/\1/p'; done | sort -u)
if [ "$man_dates" = "${stamp%% *}" ]; then pass "manual pages dated ${stamp%% *}"; else
  fail "manual pages dated ${man_dates:-nothing}, not ${stamp%% *}"
fi
notes=()
while IFS= read -r -d '' file; do
  if [ "$(readelf -S --wide "$file" 2> /dev/null | grep -c '] \.comment ')" != 0 ]; then
    notes+=("${file#"$root"}")
  fi
done < <(find "$root" -type f -print0)
if [ ${#notes[@]} -eq 0 ]; then pass "no .comment section"; else fail ".comment section in ${notes[*]}"; fi
build_folder=$(dirname "$deb")
if grep -rlF "$build_folder" "$root" > "$scratch/paths"; then
  fail "the build folder $build_folder named in $(tr '\n' ' ' < "$scratch/paths")"
else
  pass "no file names the build folder"
fi
# The source package: its one tarball holds no build folder and one time.
if [ -n "$dsc" ]; then
  tarball=$(dirname "$dsc")/$(sed -n 's/^ [0-9a-f]\{32\} [0-9]* \(.*\.tar\.[a-z0-9]*\)$/\1/p' "$dsc" | head -n1)
  tar -tv --full-time -f "$tarball" > "$scratch/source.list"
  source_times=$(TZ=UTC tar -tv --full-time -f "$tarball" | awk '{print $4" "$5}' | sort -u)
  if grep -E ' [^/]+/(build|build-[^/]*|obj-[^/]*|out|debian/kronvel|debian/\.debhelper)/' \
    "$scratch/source.list" > "$scratch/strays"; then
    fail "build folders in the source package: $(head -n3 "$scratch/strays")"
  elif [ "$source_times" != "$stamp" ]; then
    fail "source package files dated other than $stamp: ${source_times//$'\n'/, }"
  else
    pass "source package without build folders, every file dated $stamp"
  fi
fi

echo "== the programs, run from the scratch root (offscreen)"
run_env=(
  env -i PATH=/usr/bin:/bin LANG=C.UTF-8
  HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data"
  XDG_STATE_HOME="$scratch/state" XDG_CACHE_HOME="$scratch/cache"
  XDG_RUNTIME_DIR="$scratch/runtime" QT_QPA_PLATFORM=offscreen
)

# kronvel2 --help and --version: they print and exit 0 with no display at all
# (no platform, DISPLAY or WAYLAND_DISPLAY in the environment).
no_display_env=()
for word in "${run_env[@]}"; do
  if [ "$word" != QT_QPA_PLATFORM=offscreen ]; then no_display_env+=("$word"); fi
done
for option in --help --version; do
  set +e
  "${no_display_env[@]}" "$root/usr/bin/kronvel2" "$option" > "$scratch/option.out" 2> "$scratch/option.err"
  status=$?
  set -e
  if [ "$status" -eq 0 ] && [ -s "$scratch/option.out" ] && [ ! -s "$scratch/option.err" ]; then
    pass "kronvel2 $option prints and exits 0 without a display"
  else
    fail "kronvel2 $option without a display: exit code $status"
    sed 's/^/        /' "$scratch/option.err" >&2
  fi
done
if grep -qwF -- "$version" "$scratch/option.out"; then
  pass "kronvel2 --version names $version"
else
  fail "kronvel2 --version says '$(head -n1 "$scratch/option.out")', not the package's version $version"
fi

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

# kronvel-report: the whole set of tests on one profile, with --strict, which
# fails on the rows the chip gets wrong (2100).
set +e
"${run_env[@]}" "$root/usr/bin/kronvel-report" --strict --profile chip-century \
  > "$scratch/report.txt" 2> "$scratch/report.err"
status=$?
set -e
if [ "$status" -eq 1 ] && grep -q '^4 of 55 rows failed$' "$scratch/report.txt"; then
  pass "kronvel-report runs the tests of a profile"
else
  fail "kronvel-report --strict --profile chip-century: exit code $status"
  sed 's/^/        /' "$scratch/report.err" >&2
fi

# kronvel-dos: a DOS program of a few bytes that reads the RTC's year at the
# ports, prints it as a character and exits with it, on a machine that forgets.
#   MOV AL,09h; OUT 70h,AL; IN AL,71h; MOV DL,AL; MOV AH,02h; INT 21h;
#   MOV AH,4Ch; INT 21h   (AL is DL after 02h)
printf '\xb0\x09\xe6\x70\xe4\x71\x88\xc2\xb4\x02\xcd\x21\xb4\x4c\xcd\x21' > "$scratch/YEAR.COM"
set +e
"${run_env[@]}" "$root/usr/bin/kronvel-dos" --cmos none --start 1999-12-31T23:59:50 \
  "$scratch/YEAR.COM" > "$scratch/dos.out" 2> "$scratch/dos.err"
status=$?
set -e
if [ "$status" -eq $((0x99)) ] && [ "$(od -An -tx1 "$scratch/dos.out" | tr -d ' ')" = 99 ]; then
  pass "kronvel-dos runs a DOS program on the emulated PC"
else
  fail "kronvel-dos YEAR.COM: exit code $status"
  sed 's/^/        /' "$scratch/dos.err" >&2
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

# The programs' version is the package's: CMake's project version follows the changelog.
report_version=$("${run_env[@]}" "$root/usr/bin/kronvel-report" --version 2> /dev/null | sed -n 1p || true)
if grep -qwF -- "$version" <<< "$report_version"; then
  pass "kronvel-report --version names $version"
else
  fail "kronvel-report --version says '$report_version', not the package's version $version"
fi

if [ "$failures" -ne 0 ]; then
  echo "package check: $failures failed" >&2
  exit 1
fi
echo "package check: all passed"
