/*
 * Checks the in-memory ubiquitous store by itself, then runs it and the file-backed store through
 * the same calls of their common interface. Values are normalized on the way in, and one that
 * can't be represented, or an invalid one, removes its key. Local writes stay silent, while an
 * external change is stored first and signalled afterwards with the keys it touched.
 */
#include "core/platform/key_value_store.h"
#include "core/platform/ubiquitous_store.h"

#include "qt_printers.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>

using namespace Qt::StringLiterals;

TEST(UbiquitousStore, StoresNormalizedValuesInMemory)
{
    UbiquitousKeyValueStore store;
    store.set(3, u"count"_s);
    EXPECT_EQ(store.object(u"count"_s), QVariant(qint64(3)));
    store.set(QStringList{u"a"_s}, u"list"_s);
    EXPECT_EQ(store.object(u"list"_s), QVariant(QVariantList{u"a"_s}));

    store.set(QUrl(u"https://example.com"_s), u"count"_s); // unrepresentable: removal
    EXPECT_FALSE(store.object(u"count"_s).isValid());
    store.removeObject(u"list"_s);
    EXPECT_TRUE(store.dictionaryRepresentation().isEmpty());
    EXPECT_TRUE(store.synchronize());
}

TEST(UbiquitousStore, LocalWritesDoNotSignal)
{
    UbiquitousKeyValueStore store;
    QSignalSpy spy(&store, &UbiquitousKeyValueStore::didChangeExternally);
    store.set(1, u"k"_s);
    store.removeObject(u"k"_s);
    EXPECT_EQ(spy.count(), 0);
}

TEST(UbiquitousStore, ExternalChangeStoresAndSignalsTheChangedKeys)
{
    UbiquitousKeyValueStore store;
    store.set(u"old"_s, u"gone"_s);
    QStringList seenKeys;
    QVariant seenValue;
    // The lambda runs inside applyExternalChange(), so what it reads shows the state of the store
    // at the moment of the signal.
    QObject::connect(&store, &UbiquitousKeyValueStore::didChangeExternally, [&](const QStringList &keys) {
        seenKeys = keys;
        seenValue = store.object(u"added"_s); // already stored when the signal comes
    });
    // An invalid value stands for a removal, and the removed key is reported along with the added
    // one.
    store.applyExternalChange({{u"added"_s, 2.5}, {u"gone"_s, QVariant()}});
    EXPECT_EQ(seenKeys, (QStringList{u"added"_s, u"gone"_s}));
    EXPECT_EQ(seenValue, QVariant(2.5));
    EXPECT_FALSE(store.object(u"gone"_s).isValid());
}

TEST(UbiquitousStore, SharedIsOneInstance)
{
    EXPECT_EQ(&UbiquitousKeyValueStore::shared(), &UbiquitousKeyValueStore::shared());
}

TEST(KeyValueStore, BothStoresAnswerTheInterface)
{
    QTemporaryDir dir;
    const UserDefaults suite = UserDefaults::atPath(dir.filePath(u"kvs.plist"_s));
    UserDefaultsKeyValueStore local(suite);
    UbiquitousKeyValueStore remote;
    // The list type is spelled out because the two pointers differ in type, and bare braces could
    // not be deduced.
    for (KeyValueStore *store : std::initializer_list<KeyValueStore *>{&local, &remote}) {
        store->set(7, u"k"_s);
        EXPECT_EQ(store->object(u"k"_s), QVariant(qint64(7)));
        store->set(QVariant(), u"k"_s);
        EXPECT_FALSE(store->object(u"k"_s).isValid());
        store->set(true, u"k"_s);
        store->removeObject(u"k"_s);
        EXPECT_FALSE(store->object(u"k"_s).isValid());
        EXPECT_TRUE(store->synchronize());
    }
    EXPECT_TRUE(local.suite() == suite);
}
