#include "core/models/settings_reset.h"

#include "core/models/settings_keys.h"

QList<const Prefs::AnyKey *> SettingsReset::keys()
{
    // The registry's list: every look-and-behaviour key, without the user's content or the
    // usage-report choice.
    return SettingsKeys::resetKeys();
}

void SettingsReset::toDefaults(const BridgeConfig &bridge)
{
    Prefs::reset(keys());
    bridge.write(); // its result only says whether the file is current; failures are logged there
}
