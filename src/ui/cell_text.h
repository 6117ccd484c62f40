#pragma once

#include <QString>
#include <cstdint>

namespace kronvel {

// The texts of the grid cells. Values are taken without sign and never
// checked: a decoded BCD byte may reach 165 and is written in full.

// At least two digits ("%02.2d"): 7 gives "07", 165 gives "165".
inline QString TwoDigits(unsigned value) {
  return QString::asprintf("%02.2d", value);
}

// At least four digits ("%04.4d"): 99 gives "0099".
inline QString FourDigits(unsigned value) {
  return QString::asprintf("%04.4d", value);
}

// The RTC year cell: century and year within it, each by the two-digit rule,
// side by side (19 and 99 give "1999", 19 and 165 give "19165").
inline QString RtcYearText(uint8_t century, uint8_t year) {
  return QString::asprintf("%02.2d%02.2d", unsigned{century}, unsigned{year});
}

}  // namespace kronvel
