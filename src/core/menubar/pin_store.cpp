#include "core/menubar/pin_store.h"

#include "core/menubar/pin_decision.h"
#include "core/models/settings_keys.h"
#include "core/prefs/key.h"

namespace PinStore {

void unpin(const QString &key)
{
    const QString folded = PinDecision::foldedKey(key);
    QStringList pins = Prefs::value(SettingsKeys::fennerwhiskPinnedSlots());
    pins.removeIf([&](const QString &pin) { return PinDecision::foldedKey(pin) == folded; });
    // Written even when nothing matched: observers of the pins always hear of an unpin.
    Prefs::setValue(SettingsKeys::fennerwhiskPinnedSlots(), pins);
}

} // namespace PinStore
