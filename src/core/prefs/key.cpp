/*
 * Erases stored objects by key, by name or for a whole suite, each time through a local non-const
 * copy of the suite it was given.
 */
#include "core/prefs/key.h"

namespace Prefs {

AnyKey::AnyKey(QString name, UserDefaults suite) : m_name(std::move(name)), m_suite(std::move(suite))
{ }

void AnyKey::reset() const
{
    UserDefaults suite = m_suite;
    suite.removeObject(m_name);
}

void reset(const QList<const AnyKey *> &keys)
{
    for (const AnyKey *key : keys)
        key->reset();
}

void reset(const QStringList &names, const UserDefaults &suite)
{
    UserDefaults target = suite;
    for (const QString &name : names)
        target.removeObject(name);
}

void removeAll(const UserDefaults &suite)
{
    UserDefaults target = suite;
    // The loop walks its own snapshot, so removing objects cannot disturb the iterators.
    const QVariantMap everything = target.dictionaryRepresentation();
    for (auto it = everything.cbegin(); it != everything.cend(); ++it)
        target.removeObject(it.key());
}

} // namespace Prefs
