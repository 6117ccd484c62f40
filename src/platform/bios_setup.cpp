/*
 * Refuses a date only when the calendar lacks it; the traits play no part.
 */
#include "platform/bios_setup.h"

namespace kronvel {

std::optional<std::string> BiosSetupRefusal(const MachineTraits&,
                                            std::chrono::year_month_day date) {
  if (!date.ok()) return "No such date";
  return std::nullopt;
}

}  // namespace kronvel
