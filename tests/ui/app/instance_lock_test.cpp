// A lock file read back as a start reads it: a running instance's lock holds it at any age, and
// so does a lock that its start holds but has not written yet; a file that holds no lock (empty,
// cut short as a lock is being written, other text) may be another start's lock in the making
// for a moment after it was written, and is stale after that.
#include "ui/app/instance_lock.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <ostream>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

enum class Content {
    Lock, // this process's lock, held
    LockNotWrittenYet, // held, but empty, as between making the file and writing it
    FirstLine, // its first line alone, as while it is written
    Empty,
    OtherText,
};

struct LookCase
{
    const char *name;
    Content content;
    std::chrono::milliseconds age; // of the file when looked at: negative for a clock set back since
    InstanceLock::Kind kind;
    friend void PrintTo(const LookCase &param, std::ostream *os) { *os << param.name; }
};

class InstanceLockLook : public testing::TestWithParam<LookCase>
{ };

TEST_P(InstanceLockLook, TellsALockInTheMakingFromAStaleOne)
{
    const LookCase &param = GetParam();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(u"fennerwhisk.lock"_s);
    auto lock = std::make_unique<QLockFile>(path);
    ASSERT_TRUE(lock->tryLock(0));
    if (param.content == Content::LockNotWrittenYet) {
        ASSERT_TRUE(QFile(path).resize(0));
    }
    if (param.content != Content::Lock && param.content != Content::LockNotWrittenYet) {
        QFile made(path);
        ASSERT_TRUE(made.open(QIODevice::ReadOnly));
        const QByteArray whole = made.readAll();
        made.close();
        lock.reset(); // gone
        const QByteArray content = param.content == Content::FirstLine ? whole.first(whole.indexOf('\n') + 1)
            : param.content == Content::Empty                          ? QByteArray()
                                                                       : QByteArray("[General]\nname=value\n");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(content), content.size());
    }
    const QDateTime written = QFileInfo(path).lastModified();
    ASSERT_TRUE(written.isValid());

    const InstanceLock::Look found = InstanceLock::look(path, written.addMSecs(param.age.count()));
    EXPECT_EQ(found.kind, param.kind) << found.why.toStdString();
    EXPECT_EQ(found.why.isEmpty(), param.kind == InstanceLock::Kind::Held) << found.why.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Table, InstanceLockLook,
    testing::Values(LookCase{"HeldJustNow", Content::Lock, 200ms, InstanceLock::Kind::Held},
                    LookCase{"HeldLongSince", Content::Lock, 24h, InstanceLock::Kind::Held},
                    LookCase{"NotWrittenYetLongSince", Content::LockNotWrittenYet, 30s, InstanceLock::Kind::Held},
                    LookCase{"FirstLineJustNow", Content::FirstLine, 200ms, InstanceLock::Kind::Forming},
                    LookCase{"FirstLineLongSince", Content::FirstLine, 30s, InstanceLock::Kind::Stale},
                    LookCase{"EmptyJustNow", Content::Empty, 0ms, InstanceLock::Kind::Forming},
                    LookCase{"EmptyWithTheClockSetBack", Content::Empty, -200ms, InstanceLock::Kind::Forming},
                    LookCase{"EmptyLongSince", Content::Empty, 30s, InstanceLock::Kind::Stale},
                    LookCase{"EmptyFromTheFuture", Content::Empty, -30s, InstanceLock::Kind::Stale},
                    LookCase{"OtherTextJustNow", Content::OtherText, 200ms, InstanceLock::Kind::Forming},
                    LookCase{"OtherTextLongSince", Content::OtherText, 30s, InstanceLock::Kind::Stale}),
    [](const testing::TestParamInfo<LookCase> &param) { return std::string(param.param.name); });

} // namespace
