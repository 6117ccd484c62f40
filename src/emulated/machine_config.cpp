// SPDX-License-Identifier: MIT
#include "emulated/machine_config.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <ctime>
#include <iterator>
#include <vector>

namespace kronvel {
namespace {

using Result = std::variant<MachineConfig, MachineConfigError>;

// Text for the messages only. Apply decides which keys exist, so a key added there has to be added
// here by hand.
constexpr std::string_view kKnownKeys =
    "start, cmos, profile, century, post, midnight, dos-boot, power, update-flag, clock, "
    "dos-date, dos-time, power-cycle, power-unload, machine, system-clock, rtc-scale";
// The keys that mean something on the computer itself; every other key sets
// up the emulated machine.
constexpr std::string_view kHostKeys[] = {"machine", "system-clock", "rtc-scale"};
constexpr std::string_view kNoCmosFile = "none";
// In seconds, with both ends allowed. Apply's message spells the number out again, so the two have
// to change together.
constexpr int64_t kLongestPowerCycle = 86400;
constexpr int64_t kLatestPowerUnload = 86400;

// Quoted, with control characters escaped so that the message stays one line.
std::string Quoted(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string quoted = "\"";
  for (const char c : text) {
    // Where char is signed, a byte from 80h up would be negative and pass the test for control
    // characters. As unsigned it is copied unchanged, so UTF-8 text survives, while 1Bh comes out
    // as \x1B.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      quoted += "\\x";
      quoted += kHex[byte >> 4];
      quoted += kHex[byte & 0x0F];
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

MachineConfigError Error(std::string_view key, std::string_view accepts, std::string_view got) {
  return {std::string{kMachineVariable} + ": " + std::string{key} + ": expected " +
          std::string{accepts} + ", got " + Quoted(got)};
}

// Only spaces go; a tab stays and becomes part of the key or value. The result is a view into the
// same text, empty when there was nothing but spaces.
std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// A whole number of exactly `digits` digits at `at`, or -1.
int Digits(std::string_view s, size_t at, size_t digits) {
  int value = 0;
  // There is no check against the end of `s`: the caller has to know that at + digits lies within
  // it. As no sign is accepted, -1 cannot be mistaken for a value read.
  for (size_t i = at; i < at + digits; ++i) {
    if (s[i] < '0' || s[i] > '9') return -1;
    value = value * 10 + (s[i] - '0');
  }
  return value;
}

std::optional<std::chrono::local_time<std::chrono::seconds>> ParseStart(std::string_view s) {
  // YYYY-MM-DDTHH:MM:SS
  if (s.size() != 19 || s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':' ||
      s[16] != ':') {
    return std::nullopt;
  }
  // The length check above covers every index used here; the last field ends at 17 + 2 = 19.
  const int y = Digits(s, 0, 4), mo = Digits(s, 5, 2), d = Digits(s, 8, 2);
  const int h = Digits(s, 11, 2), mi = Digits(s, 14, 2), se = Digits(s, 17, 2);
  // Hours, minutes and seconds need their upper limits here, because adding 24 hours below would
  // quietly roll into the next day. Month and day are only checked for digits, which also keeps -1
  // out of the unsigned casts.
  if (y < 0 || mo < 0 || d < 0 || h < 0 || h > 23 || mi < 0 || mi > 59 || se < 0 || se > 59) {
    return std::nullopt;
  }
  using namespace std::chrono;
  const year_month_day date{year{y}, month{static_cast<unsigned>(mo)},
                            day{static_cast<unsigned>(d)}};
  // Catches month 13 or day 0 as well as days the month lacks: 2024-02-29 passes and 2023-02-29
  // does not.
  if (!date.ok()) return std::nullopt;
  return local_days{date} + hours{h} + minutes{mi} + seconds{se};
}

// The number has to fill the whole text: "12s" stops at the s and is refused, as are an empty
// text, a leading plus and a value too large for 64 bits. A minus sign is accepted, so callers
// test for values below 0 themselves.
std::optional<int64_t> ParseWhole(std::string_view s) {
  int64_t value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc{} || end != s.data() + s.size()) return std::nullopt;
  return value;
}

// One of two words.
std::optional<bool> ParseChoice(std::string_view s, std::string_view no, std::string_view yes) {
  // An empty result means neither word matched, which is not the same as false: callers test the
  // optional first and read the choice from it afterwards.
  if (s == no) return false;
  if (s == yes) return true;
  return std::nullopt;
}

// A trait's values as the settings name them.
template <typename Trait>
struct Word {
  std::string_view word;
  Trait value;
};
// The order of the words in this table and the two below is the order in which ParseWord lists
// them in its error.
constexpr Word<CenturyMode> kCenturyWords[] = {{"ram", CenturyMode::kRam},
                                               {"chip", CenturyMode::kChip},
                                               {"counter", CenturyMode::kCounter},
                                               {"ram-37h", CenturyMode::kRam37h}};
constexpr Word<PostRule> kPostWords[] = {{"none", PostRule::kNone},
                                         {"repair", PostRule::kRepairCentury},
                                         {"year-range", PostRule::kYearRange},
                                         {"century-19", PostRule::kCentury19},
                                         {"standard-fix", PostRule::kStandardFix}};
constexpr Word<DosBootRule> kDosBootWords[] = {{"as-read", DosBootRule::kAsRead},
                                               {"map", DosBootRule::kMapNineteens},
                                               {"repair-1900", DosBootRule::kRepair1900},
                                               {"hook", DosBootRule::kHookCentury}};

// One of the words into `out`, or an error that lists them: "a", "b" or "c".
template <typename Trait, size_t N>
std::optional<MachineConfigError> ParseWord(std::string_view key, std::string_view value,
                                            const Word<Trait> (&words)[N],
                                            std::optional<Trait>& out) {
  // The list for the error is built while searching and dropped on a match. For the century words
  // it ends as "ram", "chip", "counter" or "ram-37h". On an error `out` is left untouched.
  std::string accepts;
  for (size_t i = 0; i < N; ++i) {
    if (words[i].word == value) {
      out = words[i].value;
      return std::nullopt;
    }
    // The last word gets " or ", the ones between get a comma, and the first gets nothing before
    // it.
    if (i > 0) accepts += i + 1 == N ? " or " : ", ";
    accepts += "\"" + std::string{words[i].word} + "\"";
  }
  return Error(key, accepts, value);
}

// Stores one setting in `config` and returns nothing on success. Traits are stored as optionals,
// so that ResolveTraits can later tell a key that was given from one that was not.
std::optional<MachineConfigError> Apply(MachineConfig& config, std::string_view key,
                                        std::string_view value) {
  if (key == "machine") {
    const auto host = ParseChoice(value, "emulated", "host");
    if (!host) return Error(key, "\"emulated\" or \"host\"", value);
    config.machine = *host ? MachineKind::kHost : MachineKind::kEmulated;
  } else if (key == "system-clock") {
    const auto writable = ParseChoice(value, "read-only", "writable");
    if (!writable) return Error(key, "\"read-only\" or \"writable\"", value);
    config.systemClockWritable = *writable;
  } else if (key == "rtc-scale") {
    const auto utc = ParseChoice(value, "local", "utc");
    if (!utc) return Error(key, "\"utc\" or \"local\"", value);
    config.rtcScale = *utc ? RtcScale::kUtc : RtcScale::kLocal;
  } else if (key == "start") {
    const auto start = ParseStart(value);
    if (!start) return Error(key, "a date and time YYYY-MM-DDTHH:MM:SS that exists", value);
    config.start = start;
  } else if (key == "cmos") {
    if (value.empty()) return Error(key, "a file name, or \"none\" for no file", value);
    // An empty name stands for no file from here on, which is why an empty value is refused above
    // rather than read as "none". A file really called none can still be given as "./none".
    config.cmosFile = value == kNoCmosFile ? std::string{} : std::string{value};
  } else if (key == "profile") {
    // Only remembered here. ResolveTraits lays single traits over the profile, so
    // "century=chip,profile=..." and the reverse order come to the same.
    config.profile = FindMachineProfile(value);
    if (!config.profile) return Error(key, "one of " + MachineProfileNames(), value);
  } else if (key == "post") {
    return ParseWord(key, value, kPostWords, config.post);
  } else if (key == "dos-boot") {
    return ParseWord(key, value, kDosBootWords, config.dosBoot);
  } else if (key == "century") {
    return ParseWord(key, value, kCenturyWords, config.century);
  } else if (key == "power") {
    if (value == "none") {
      // Cleared outright, so "none" holds whatever state MachineConfig starts with.
      config.power.reset();
    } else {
      const auto state = ParseWhole(value);
      if (!state || *state < 0 || *state > 3) {
        return Error(key, "\"none\" or a power manager state 0 to 3", value);
      }
      // The range check above makes the narrowing exact.
      config.power = static_cast<uint8_t>(*state);
    }
  } else if (key == "midnight") {
    const auto count = ParseChoice(value, "flag", "count");
    if (!count) return Error(key, "\"flag\" or \"count\"", value);
    config.midnight = *count ? MidnightReport::kCount : MidnightReport::kFlag;
  } else if (key == "update-flag") {
    const auto stuck = ParseChoice(value, "normal", "stuck");
    if (!stuck) return Error(key, "\"normal\" or \"stuck\"", value);
    config.updateFlagStuck = *stuck;
  } else if (key == "clock") {
    const auto stopped = ParseChoice(value, "running", "stopped");
    if (!stopped) return Error(key, "\"running\" or \"stopped\"", value);
    config.clockStopped = *stopped;
  } else if (key == "dos-date" || key == "dos-time") {
    const auto refuse = ParseChoice(value, "accept", "refuse");
    if (!refuse) return Error(key, "\"accept\" or \"refuse\"", value);
    (key == "dos-date" ? config.dosRefusesDates : config.dosRefusesTimes) = *refuse;
  } else if (key == "power-cycle") {
    const auto seconds = ParseWhole(value);
    if (!seconds || *seconds < 0 || *seconds > kLongestPowerCycle) {
      return Error(key, "whole seconds 0 (never) to 86400", value);
    }
    config.powerCycle = std::chrono::seconds{*seconds};
  } else if (key == "power-unload") {
    const auto seconds = ParseWhole(value);
    if (!seconds || *seconds < 0 || *seconds > kLatestPowerUnload) {
      return Error(key, "whole seconds 0 (never) to 86400 after power-on", value);
    }
    config.powerUnload = std::chrono::seconds{*seconds};
  } else {
    // An empty key, as in "=5", ends here too and is shown as "".
    std::string message{kMachineVariable};
    message += ": unknown key ";
    message += Quoted(key);
    message += "; known keys: ";
    message += kKnownKeys;
    return MachineConfigError{message};
  }
  return std::nullopt;
}

// On the host the emulated machine's keys have nothing to set, and the
// system clock is the host's alone.
std::optional<MachineConfigError> HostKeysOnly(const MachineConfig& config,
                                               const std::vector<std::string_view>& seen) {
  // Judged after all keys have been applied, because machine may come last:
  // "rtc-scale=utc,machine=host" is accepted. It goes by the keys seen, since the config cannot
  // tell a default from the same value given. The first key that does not fit, in the order given,
  // makes the error.
  const bool host = config.machine == MachineKind::kHost;
  for (const std::string_view key : seen) {
    const bool hostKey =
        std::find(std::begin(kHostKeys), std::end(kHostKeys), key) != std::end(kHostKeys);
    if (host && !hostKey) {
      return MachineConfigError{std::string{kMachineVariable} + ": " + std::string{key} +
                                ": not with machine=host, which tests the computer's own RTC "
                                "and clocks; there only system-clock and rtc-scale may be given"};
    }
    if (!host && key == "system-clock") {
      return MachineConfigError{std::string{kMachineVariable} +
                                ": system-clock: only with machine=host; the emulated PC never "
                                "sets the computer's clock"};
    }
    if (!host && key == "rtc-scale") {
      return MachineConfigError{std::string{kMachineVariable} +
                                ": rtc-scale: only with machine=host; the emulated PC's RTC "
                                "keeps local time, as a PC of the era did"};
    }
  }
  return std::nullopt;
}

// The config, and whether `cmos` was given.
struct Parsed {
  Result result;
  // Stays false when parsing fails, where it has no meaning.
  bool cmosGiven = false;
};

// Takes the text item by item and stops at the first error, so a config filled only in part is not
// returned. The keys in `seen` are views into `text`, which has to stay alive during the call.
Parsed Parse(std::string_view text) {
  MachineConfig config;
  std::vector<std::string_view> seen;  // keys given so far, each accepted once
  while (!text.empty()) {
    // Commas split before anything else is looked at, so a value cannot contain one. With no comma
    // left, substr takes the whole rest and the text is then emptied, which ends the loop.
    const size_t comma = text.find(',');
    const std::string_view item = Trimmed(text.substr(0, comma));
    text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
    if (item.empty()) continue;  // a stray or trailing comma

    const size_t equals = item.find('=');
    if (equals == std::string_view::npos) {
      return {MachineConfigError{std::string{kMachineVariable} + ": " + Quoted(item) +
                                 " is not key=value; known keys: " + std::string{kKnownKeys}}};
    }
    // Only the first equals sign splits, so "cmos=a=b" names the file a=b. Spaces around the key
    // and the value are dropped.
    const std::string_view key = Trimmed(item.substr(0, equals));
    const std::string_view value = Trimmed(item.substr(equals + 1));
    // Checked before the value is looked at, so a repeated key is refused even when both values
    // agree.
    if (std::find(seen.begin(), seen.end(), key) != seen.end()) {
      return {MachineConfigError{std::string{kMachineVariable} + ": " + std::string{key} +
                                 ": given twice; each key may be given once"}};
    }
    if (auto error = Apply(config, key, value)) return {*error};
    seen.push_back(key);
  }
  if (auto error = HostKeysOnly(config, seen)) return {*error};
  return {config, std::find(seen.begin(), seen.end(), "cmos") != seen.end()};
}

}  // namespace

// Reads nothing but `text`: the default CMOS file is filled in by MachineConfigFromEnvironment
// alone.
Result ParseMachineConfig(std::string_view text) {
  return Parse(text).result;
}

Result MachineConfigFromEnvironment() {
  const char* text = std::getenv(kMachineVariable);
  // An unset variable reads as an empty text, which gives a config with its defaults and no error.
  Parsed parsed = Parse(text ? text : "");
  // The default file is for an emulated machine whose settings did not mention cmos. "cmos=none"
  // also leaves the name empty, so cmosGiven is what keeps that choice from being overridden here.
  // The pointer leads into parsed.result, so the name set below is part of what is returned.
  if (auto* config = std::get_if<MachineConfig>(&parsed.result);
      config && !parsed.cmosGiven && config->machine == MachineKind::kEmulated) {
    config->cmosFile = DefaultCmosFile();
  }
  return parsed.result;
}

std::string DefaultCmosFile() {
  // Relative values are ignored, as the base directory rules ask.
  const char* state = std::getenv("XDG_STATE_HOME");
  // "/var/state" gives "/var/state/kronvel/cmos". An unset, empty or relative value falls through
  // to HOME.
  if (state && state[0] == '/') return std::string{state} + "/kronvel/cmos";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string{home} + "/.local/state/kronvel/cmos";
  // With no absolute directory to build on, the name is empty, the same value that "cmos=none"
  // stores.
  return {};
}

// Layers the traits: a profile replaces `base` as a whole, then each trait that was set replaces
// its own field. With no profile, "century=chip" on a saved machine changes the century mode and
// keeps the rest of that machine.
MachineTraits ResolveTraits(const MachineConfig& config, const MachineTraits& base) {
  MachineTraits traits = config.profile ? config.profile->traits : base;
  if (config.century) traits.century = *config.century;
  if (config.post) traits.post = *config.post;
  if (config.midnight) traits.midnight = *config.midnight;
  if (config.dosBoot) traits.dosBoot = *config.dosBoot;
  // Apply has no key for this trait or the ones below it, so settings text can change them only
  // through a profile; a program that fills MachineConfig itself can set them one by one.
  if (config.daylightSavingSpring) traits.daylightSavingSpring = *config.daylightSavingSpring;
  if (config.dos) traits.dos = *config.dos;
  if (config.biosDateRead) traits.biosDateRead = *config.biosDateRead;
  if (config.dosMidnight) traits.dosMidnight = *config.dosMidnight;
  if (config.setupYears) traits.setupYears = *config.setupYears;
  if (config.setupEpoch) traits.setupEpoch = *config.setupEpoch;
  return traits;
}

std::chrono::local_time<std::chrono::seconds> HostLocalNow() {
  using namespace std::chrono;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm counts years from 1900 and months from 0, so 2024-03-05 arrives as 124, 2 and 5; the day of
  // the month needs no shift.
  const local_days day{year{local.tm_year + 1900} / (local.tm_mon + 1) / local.tm_mday};
  // tm_sec can be 60 in a leap second; the RTC has no such second.
  return day + hours{local.tm_hour} + minutes{local.tm_min} + seconds{std::min(local.tm_sec, 59)};
}

}  // namespace kronvel
