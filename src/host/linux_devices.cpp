// SPDX-License-Identifier: MIT
#include "host/linux_devices.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <utility>

#if defined(__linux__)
#include <linux/rtc.h>
#include <sys/ioctl.h>
#include <sys/timex.h>
#endif

namespace kronvel {
namespace {

using namespace std::chrono;

// Reaches the PC's clocks through Linux: the ports by reads and writes at offsets of the port
// device, the RTC by ioctls on its own device, the system clock by the clock calls.
// OpenLinuxDevices tries the capability and both device files, then hands the port descriptor to a
// LinuxDevices, which owns it for life. The RTC is instead opened for each call unless holdRtc
// keeps it open. System clock times cross the interface as local time, so setting and reading it
// both go through the process's time zone. On other platforms OpenLinuxDevices only refuses.
const std::string kPrefix{kHostRefusalPrefix};
// Bits of the capability sets in /proc/self/status (linux/capability.h).
constexpr int kCapSysRawio = 17;
constexpr int kCapSysTime = 25;

// setcap works on the executable file itself, so the link is resolved to its real path; where that
// fails, plain words stand in for it.
std::string ProgramPath() {
  std::error_code error;
  const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string{"the program"} : path.string();
}

std::string HowToGrant(std::string_view capabilities) {
  return "run it as root (sudo), or grant it with: sudo setcap " + std::string{capabilities} +
         "+ep " + ProgramPath();
}

// The effective capability set as /proc/self/status shows it; nullopt when it
// cannot be read.
std::optional<uint64_t> EffectiveCapabilities(const std::string& status) {
  std::ifstream file(status);
  std::string line;
  while (std::getline(file, line)) {
    if (line.rfind("CapEff:", 0) != 0) continue;
    try {
      // The 7 skips "CapEff:", and stoull passes over the blank after it and reads hex without a
      // 0x. A set of 0000000002020000 gives bits 17 and 25, the two capabilities named above.
      return std::stoull(line.substr(7), nullptr, 16);
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

// A set that cannot be read counts as lacking the capability, so the caller refuses rather than
// tries.
bool HasCapability(const std::string& status, int capability) {
  const auto caps = EffectiveCapabilities(status);
  return caps && ((*caps >> capability) & 1) != 0;
}

// A local time as mktime takes it, the zone's rule for that day asked.
std::tm LocalFields(LocalNanoseconds time) {
  // floor rounds down even before 1970, so the time of day left over is never negative.
  const auto whole = floor<seconds>(time);
  const year_month_day ymd{floor<days>(whole)};
  const hh_mm_ss hms{whole - floor<days>(whole)};
  std::tm local{};
  // tm counts years from 1900 and months from 0: 5 March 2024 becomes 124, 2, 5.
  local.tm_year = static_cast<int>(ymd.year()) - 1900;
  local.tm_mon = static_cast<int>(static_cast<unsigned>(ymd.month())) - 1;
  local.tm_mday = static_cast<int>(static_cast<unsigned>(ymd.day()));
  local.tm_hour = static_cast<int>(hms.hours().count());
  local.tm_min = static_cast<int>(hms.minutes().count());
  local.tm_sec = static_cast<int>(hms.seconds().count());
  // With 0 here, mktime would take a summer time as standard time and land an hour off.
  local.tm_isdst = -1;
  return local;
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  // The source is left at -1, which the destructor skips, so a descriptor is closed once.
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

#if defined(__linux__) && (defined(__x86_64__) || defined(__i386__))

class LinuxDevices final : public HostDevices {
 public:
  LinuxDevices(Fd port, std::string rtcPath)
      : port_(std::move(port)), rtcPath_(std::move(rtcPath)) {}

  // The file offset is the port number: one byte is one inb or outb. A failed
  // access reads as an empty bus.
  uint8_t in(uint16_t port) override {
    uint8_t value = 0xFF;
    if (::pread(port_.get(), &value, 1, port) != 1) return 0xFF;
    return value;
  }
  void out(uint16_t port, uint8_t value) override {
    [[maybe_unused]] const ssize_t written = ::pwrite(port_.get(), &value, 1, port);
  }

  // Holding twice keeps the first descriptor. When the open fails, held_ stays empty and later RTC
  // calls go on opening the device for themselves.
  void holdRtc(bool hold) override {
    if (!hold) {
      held_.reset();
    } else if (!held_) {
      Fd rtc = OpenRtc();
      if (rtc.get() >= 0) held_.emplace(std::move(rtc));
    }
  }

  std::optional<RtcDriverTime> readRtc() override {
    // While the RTC is held a second open would fail as busy, so the held descriptor is used and
    // this one stays at -1, closing nothing on return.
    const Fd opened = held_ ? Fd{-1} : OpenRtc();
    const int fd = held_ ? held_->get() : opened.get();
    rtc_time t{};
    if (fd < 0 || ::ioctl(fd, RTC_RD_TIME, &t) != 0) return std::nullopt;
    return RtcDriverTime{.year = t.tm_year + 1900,
                         .month = t.tm_mon + 1,
                         .day = t.tm_mday,
                         .hour = t.tm_hour,
                         .minute = t.tm_min,
                         .second = t.tm_sec};
  }
  bool setRtc(const RtcDriverTime& time) override {
    rtc_time t{};
    t.tm_year = time.year - 1900;
    t.tm_mon = time.month - 1;
    t.tm_mday = time.day;
    t.tm_hour = time.hour;
    t.tm_min = time.minute;
    t.tm_sec = time.second;
    t.tm_isdst = -1;
    const Fd opened = held_ ? Fd{-1} : OpenRtc();
    const int fd = held_ ? held_->get() : opened.get();
    return fd >= 0 && ::ioctl(fd, RTC_SET_TIME, &t) == 0;
  }

  LocalNanoseconds localNow() const override {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return LocalTimeOf(sys_time<nanoseconds>{seconds{now.tv_sec} + nanoseconds{now.tv_nsec}});
  }
  seconds utcOffsetAt(LocalNanoseconds at) const override {
    // mktime fills in tm_gmtoff for that date, so the offset is read only after the call; a result
    // of -1 gives an offset of zero.
    std::tm local = LocalFields(at);
    if (std::mktime(&local) == static_cast<std::time_t>(-1)) return {};
    return seconds{local.tm_gmtoff};
  }
  bool setLocalNow(LocalNanoseconds time) override {
    const auto whole = floor<seconds>(time);
    std::tm local = LocalFields(time);
    const std::time_t utc = std::mktime(&local);
    if (utc == static_cast<std::time_t>(-1)) return false;
    // Since whole was rounded down, the rest lies between 0 and 999999999, the range clock_settime
    // accepts. A time of -0.25 s splits into -1 s and 750000000 ns.
    const timespec set{.tv_sec = utc, .tv_nsec = static_cast<long>((time - whole).count())};
    return ::clock_settime(CLOCK_REALTIME, &set) == 0;
  }

  std::chrono::nanoseconds monotonicNow() const override {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    // CLOCK_MONOTONIC is not moved by clock_settime, so time measured on it holds across
    // setLocalNow.
    return seconds{now.tv_sec} + nanoseconds{now.tv_nsec};
  }

  nanoseconds bootNow() const override {
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    // Unlike CLOCK_MONOTONIC, this one also counts the time the computer was suspended.
    return seconds{now.tv_sec} + nanoseconds{now.tv_nsec};
  }
  std::string bootId() const override {
    std::ifstream file("/proc/sys/kernel/random/boot_id");
    // The id changes with each boot, so bootNow readings compare only under the same id. It stays
    // empty when the file cannot be read.
    std::string id;
    std::getline(file, id);
    return id;
  }

  void sleepFor(std::chrono::nanoseconds time) override {
    if (time <= nanoseconds::zero()) return;
    const auto whole = floor<seconds>(time);
    const timespec wait{.tv_sec = whole.count(),
                        .tv_nsec = static_cast<long>((time - whole).count())};
    ::nanosleep(&wait, nullptr);
  }

  // Read only: no mode bits set, nothing changed.
  bool rtcKeptInStep() const override {
    timex status{};
    status.modes = 0;
    // adjtimex returns the clock's state, which may be above zero, so only a negative result is a
    // failure. With STA_UNSYNC clear, the kernel may copy the system time to the RTC by itself.
    return ::adjtimex(&status) >= 0 && (status.status & STA_UNSYNC) == 0;
  }
  std::optional<int> clockStatus() const override {
    timex status{};
    status.modes = 0;
    if (::adjtimex(&status) < 0) return std::nullopt;
    return status.status;
  }
  bool setClockStatus(int value) override {
    timex status{};
    // ADJ_STATUS replaces the writable status bits together, so a caller changing one bit must
    // start from what clockStatus returned.
    status.modes = ADJ_STATUS;
    status.status = value;
    return ::adjtimex(&status) >= 0;
  }

 private:
  Fd OpenRtc() const { return Fd{::open(rtcPath_.c_str(), O_RDWR | O_CLOEXEC)}; }

  Fd port_;
  std::string rtcPath_;
  std::optional<Fd> held_;
};

std::string OpenError(const std::string& path, int error, std::string_view needs,
                      std::string_view capabilities) {
  // A busy or absent device is told apart first, because granting rights would help with neither.
  if (error == EBUSY) {
    return kPrefix + path + " is busy: another program has it open, and the kernel lets one " +
           "program at a time have it (end that program, or the other Kronvel)";
  }
  if (error == ENOENT || error == ENXIO || error == ENODEV) {
    return kPrefix + path + " does not exist: the kernel must offer " + std::string{needs} +
           " (or /dev is not mounted)";
  }
  std::string message = kPrefix + "cannot open " + path + ": " + std::strerror(error) +
                        "; it needs " + std::string{needs} + ": ";
  return message + HowToGrant(capabilities);
}

#endif

}  // namespace

LocalNanoseconds LocalTimeOf(sys_time<nanoseconds> utc) {
  const std::time_t whole = floor<seconds>(utc).time_since_epoch().count();
  std::tm local{};
  localtime_r(&whole, &local);
  // The offset is added to the full reading, so the fraction survives: 12:00:00.5 UTC with an
  // offset of 3600 gives 13:00:00.5.
  return LocalNanoseconds{utc.time_since_epoch() + seconds{local.tm_gmtoff}};
}

std::variant<std::unique_ptr<HostDevices>, HostRefused> OpenLinuxDevices(
    bool systemClockWritable, const LinuxDevicePaths& paths) {
#if defined(__linux__) && (defined(__x86_64__) || defined(__i386__))
  // Checked before anything is opened: a start that cannot set the system
  // clock as asked changes nothing.
  if (systemClockWritable && !HasCapability(paths.status, kCapSysTime)) {
    return HostRefused{kPrefix +
                       std::string{"system-clock=writable needs CAP_SYS_TIME to set the system "
                                   "clock: "} +
                       HowToGrant("cap_sys_time,cap_sys_rawio,cap_dac_override")};
  }
  Fd port{::open(paths.port.c_str(), O_RDWR | O_CLOEXEC)};
  if (port.get() < 0) {
    // Kept at once, since reading the status file and building the message below may change errno.
    const int error = errno;
    if (error == EPERM || (error == EACCES && !HasCapability(paths.status, kCapSysRawio))) {
      return HostRefused{kPrefix + "cannot open " + paths.port + ": " + std::strerror(error) +
                         "; the RTC's ports need CAP_SYS_RAWIO and read/write access to " +
                         paths.port + ": " + HowToGrant("cap_sys_rawio,cap_dac_override")};
    }
    return HostRefused{OpenError(paths.port, error, "the I/O port device (CONFIG_DEVPORT)",
                                 "cap_sys_rawio,cap_dac_override")};
  }
  // Opened once to see that it can be, and closed again: the RTC device
  // admits one opener at a time.
  if (const Fd rtc{::open(paths.rtc.c_str(), O_RDWR | O_CLOEXEC)}; rtc.get() < 0) {
    return HostRefused{OpenError(paths.rtc, errno, "read/write access to the RTC device",
                                 "cap_sys_rawio,cap_dac_override")};
  }
  return std::make_unique<LinuxDevices>(std::move(port), paths.rtc);
#else
  (void)systemClockWritable;
  (void)paths;
  return HostRefused{kPrefix +
                     "this computer is not an x86 PC running Linux: it has no RTC at ports "
                     "70h/71h to test"};
#endif
}

}  // namespace kronvel
