// The settings of Pickwire.conf: every key that Pickwire.dll reads from it.
#pragma once

#include "setting_keys.h"

namespace pickwire {

enum class PickwireSetting {
  kPollingTime,  // the period of the pipe server's polling timer (polling_time.h)
};

inline constexpr SettingKey<PickwireSetting> kPickwireSettingKeys[] = {
    {PickwireSetting::kPollingTime, "PollingTime"},
};

constexpr const char* PickwireSettingKey(PickwireSetting setting) { return KeyOf(kPickwireSettingKeys, setting); }

}  // namespace pickwire
