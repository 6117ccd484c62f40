#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The project's DOS probes under DOSBox and under kronvel-dos, line by line.

    tests/dosbox/compare_with_dosbox.py [BUILD_DIR]      (make test-dosbox)

Each probe prints "key value" lines. What DOSBox models faithfully (the
register conventions of INT 1Ah and INT 21h's date and time services, BCD,
the carry, DOS's checks on 2Bh/2Dh and their AL results, the tick rate) must
read the same under both; a clock value that follows DOSBox's host must only
be well formed; where DOSBox does otherwise than the PC it stands for, the
difference is a named row of the table, and both values are shown. Nothing
here depends on the host's date: the probes set the dates they compare.

Without dosbox it says "skipped: <why>" and succeeds.
"""
import datetime
import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

# The profile closest to DOSBox's machine: an AT whose BIOS keeps the century
# as stored at 32h and repairs nothing, under DOS 5.
PROFILE = "at"
START = "1999-06-15T10:00:00"
# The probes in the order DOSBox runs them in one session: those that read
# the clocks before those that set them.
PROBES = ["rtcports", "biosrtc", "dosdate", "setdate", "dosrules", "tickrate", "midnight"]
DOSBOX_SECONDS = 120
KRONVEL_SECONDS = 60

DATE = r"\d{4}-\d\d-\d\d"
TIME = r"\d\d:\d\d:\d\d"

# Why DOSBox differs, by name; each a row of the table where it applies.
HOST_CLOCK = "DOSBox's RTC and boot date follow the host's clock"
RTC_NOT_SET = "DOSBox's BIOS ignores INT 1Ah 03h/05h and its DOS keeps its date apart from the RTC"
NO_SUCH_DAY = "DOSBox's DOS takes days that do not exist (30-day months, 29 February of any year)"
AFTER_2099 = "DOSBox's DOS takes years after 2099"
TIME_NOT_SET = "DOSBox's DOS checks 2Dh's time but does not set it"
NO_MIDNIGHT = "DOSBox's timer tick never ends the day: the count runs past 1800B0h, 40:70h stays 00"
VERSION = "DOSBox reports DOS 5.00"


def well_formed(pattern):
    """A value that follows the host's clock: compared by its form alone."""
    return ("form", re.compile(pattern))


SAME = ("same", None)

# (probe, key pattern) -> rule. The first that matches counts; a key no rule
# names must read the same.
RULES = [
    ("rtcports", r"rtc-date", well_formed(DATE), HOST_CLOCK),
    ("rtcports", r"rtc-time", well_formed(TIME), HOST_CLOCK),
    ("biosrtc", r"bios-date", well_formed(DATE), HOST_CLOCK),
    ("biosrtc", r"bios-time", well_formed(TIME), HOST_CLOCK),
    ("dosdate", r"dos-version", ("differs", None), VERSION),
    ("dosdate", r"dos-date", well_formed(DATE), HOST_CLOCK),
    ("dosdate", r"dos-time", well_formed(TIME + r"\.\d\d"), HOST_CLOCK),
    ("dosdate", r"dos-weekday", ("weekday", "dos-date"), None),
    ("setdate", r"dos-time", well_formed(TIME + r"\.\d\d"), HOST_CLOCK),
    ("setdate", r"(rtc|bios)-date", ("differs", None), RTC_NOT_SET),
    ("setdate", r"(rtc|bios)-time", well_formed(TIME), HOST_CLOCK),
    ("dosrules", r"2Bh-(2001-02-29|1999-04-31)", ("differs", None), NO_SUCH_DAY),
    ("dosrules", r"2Bh-2100-.*", ("differs", None), AFTER_2099),
    ("dosrules", r"2Dh-read-back", ("differs", None), TIME_NOT_SET),
    ("tickrate", r"ticks-in-5s", ("near", 3), None),
    ("midnight", r"2Dh-set-ticks", ("differs", None), TIME_NOT_SET),
    ("midnight", r"midnight|ticks-counted|midnight-byte.*|ticks-after|dos-(date|weekday|time)",
     ("differs", None), NO_MIDNIGHT),
    ("midnight", r"(rtc|bios)-(date|time)", ("differs", None), RTC_NOT_SET),
]


def rule_for(probe, key):
    for rule_probe, pattern, rule, why in RULES:
        if rule_probe == probe and re.fullmatch(pattern, key):
            return rule, why
    return SAME, None


def parse(text):
    """The probe's lines as an ordered mapping; a key seen again gets #2, #3."""
    values = {}
    for line in text.replace("\r", "").splitlines():
        if not line.strip():
            continue
        key, _, value = line.partition(" ")
        name, n = key, 1
        while name in values:
            n += 1
            name = f"{key}#{n}"
        values[name] = value
    return values


def weekday_of(value):
    """DOS's day of the week (0 = Sunday) for the date the value begins with."""
    match = re.match(r"(\d{4})-(\d\d)-(\d\d)", value or "")
    if not match:
        return None
    try:
        day = datetime.date(*map(int, match.groups()))
    except ValueError:
        return None
    return str((day.weekday() + 1) % 7)


def judge(ours, theirs, rule, ours_all, theirs_all):
    """(passed, what the table says) for one key."""
    kind, arg = rule
    if ours is None or theirs is None:
        return False, "missing under " + ("kronvel-dos" if ours is None else "DOSBox")
    if kind == "same":
        return ours == theirs, "same" if ours == theirs else "DIFFERS"
    if kind == "form":
        ok = bool(arg.fullmatch(ours) and arg.fullmatch(theirs))
        return ok, "both well formed" if ok else "NOT WELL FORMED"
    if kind == "near":
        try:
            ok = abs(int(ours) - int(theirs)) <= arg
        except ValueError:
            ok = False
        return ok, f"within {arg}" if ok else f"MORE THAN {arg} APART"
    if kind == "weekday":
        ok = weekday_of(ours_all.get(arg)) == ours and weekday_of(theirs_all.get(arg)) == theirs
        return ok, "both the date's weekday" if ok else "NOT THE DATE'S WEEKDAY"
    if kind == "differs":
        return True, "named difference" if ours != theirs else "same"
    raise ValueError(kind)


def run_dosbox(probe_dir, work):
    drive = work / "c"
    drive.mkdir()
    for probe in PROBES:
        shutil.copy(probe_dir / f"{probe.upper()}.COM", drive)
    commands = "\n".join(f"{p.upper()}.COM > {p.upper()}.TXT" for p in PROBES)
    conf = work / "dosbox.conf"
    conf.write_text(
        "[sdl]\noutput=surface\n[dosbox]\nmachine=svga_s3\n[cpu]\ncore=normal\ncycles=auto\n"
        "[mixer]\nnosound=true\n[midi]\nmpu401=none\nmididevice=none\n"
        "[speaker]\npcspeaker=false\ntandy=off\n"
        f"[autoexec]\nmount c \"{drive}\"\nc:\n{commands}\nexit\n")
    # Its own home, so that DOSBox writes no settings of the user's.
    env = dict(os.environ, HOME=str(work), SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    try:
        subprocess.run(["dosbox", "-conf", str(conf), "-exit"], env=env, cwd=work,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=DOSBOX_SECONDS, check=False)
    except subprocess.TimeoutExpired:
        print(f"test-dosbox: DOSBox did not end within {DOSBOX_SECONDS} s", file=sys.stderr)
    outputs = {}
    for probe in PROBES:
        path = drive / f"{probe.upper()}.TXT"
        outputs[probe] = path.read_text(errors="replace") if path.exists() else ""
    return outputs


def run_kronvel(kronvel_dos, probe_dir, work):
    env = dict(os.environ, XDG_STATE_HOME=str(work))
    env.pop("KRONVEL_MACHINE", None)
    outputs = {}
    for probe in PROBES:
        try:
            result = subprocess.run(
                [str(kronvel_dos), "--profile", PROFILE, "--start", START, "--cmos", "none",
                 str(probe_dir / f"{probe.upper()}.COM")],
                env=env, capture_output=True, text=True, timeout=KRONVEL_SECONDS, check=False)
        except subprocess.TimeoutExpired:
            print(f"test-dosbox: kronvel-dos {probe.upper()}.COM did not end within "
                  f"{KRONVEL_SECONDS} s", file=sys.stderr)
            outputs[probe] = ""
            continue
        if result.returncode != 0:
            print(f"test-dosbox: kronvel-dos {probe.upper()}.COM exited {result.returncode}: "
                  f"{result.stderr.strip()}", file=sys.stderr)
        outputs[probe] = result.stdout
    return outputs


def table(rows):
    headers = ("probe", "line", f"kronvel-dos ({PROFILE})", "DOSBox", "result")
    widths = [max(len(str(r[i])) for r in [headers, *rows]) for i in range(len(headers))]
    lines = ["  ".join(str(c).ljust(w) for c, w in zip(r, widths)).rstrip()
             for r in [headers, *rows]]
    return "\n".join(lines)


def main():
    build = Path(sys.argv[1] if len(sys.argv) > 1 else "build")
    if not shutil.which("dosbox"):
        print("test-dosbox: skipped: dosbox is missing (scripts/setup installs it)")
        return 0
    probe_dir = build / "dos" / "probes"
    kronvel_dos = build / "app" / "kronvel-dos"
    for needed in [kronvel_dos, *(probe_dir / f"{p.upper()}.COM" for p in PROBES)]:
        if not needed.exists():
            print(f"test-dosbox: {needed} is not built", file=sys.stderr)
            return 1
    with tempfile.TemporaryDirectory() as scratch:
        work = Path(scratch)
        (work / "kronvel").mkdir()
        ours = run_kronvel(kronvel_dos.resolve(), probe_dir.resolve(), work / "kronvel")
        theirs = run_dosbox(probe_dir.resolve(), work)

    rows, failed, named = [], 0, {}
    for probe in PROBES:
        a, b = parse(ours[probe]), parse(theirs[probe])
        if not a or not b:
            rows.append((probe, "(output)", "lines" if a else "none", "lines" if b else "none",
                         "NO OUTPUT"))
            failed += 1
            continue
        for key in [*a, *(k for k in b if k not in a)]:
            rule, why = rule_for(probe, key)
            passed, said = judge(a.get(key), b.get(key), rule, a, b)
            if why and said == "named difference":
                letter = named.setdefault(why, chr(ord("A") + len(named)))
                said = f"{said} {letter}"
            elif why and rule[0] == "form":
                letter = named.setdefault(why, chr(ord("A") + len(named)))
                said = f"{said} ({letter})"
            failed += not passed
            if key == "probe" and passed:
                continue  # the probe's name, the table's first column already
            rows.append((probe, key, a.get(key, "-"), b.get(key, "-"),
                         said if passed else "FAIL: " + said))
    print(table(rows))
    for why, letter in named.items():
        print(f"  {letter}: {why}")
    compared = sum(len(parse(ours[p]).keys() | parse(theirs[p]).keys()) or 1 for p in PROBES)
    print(f"test-dosbox: {compared - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
