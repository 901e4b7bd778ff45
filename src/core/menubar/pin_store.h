#pragma once

#include <QString>

// The stored list of pinned slots, as the pins' controls change it.
namespace PinStore {

// Removes every stored pin matching `key` case-insensitively and writes the list back, even
// when nothing matched.
void unpin(const QString &key);

} // namespace PinStore
