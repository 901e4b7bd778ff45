// Reading a suite's file, and what is done with one that cannot be read.

#include "core/platform/user_defaults_state.h"

#include "core/platform/log.h"
#include "core/platform/number_format.h"
#include "core/platform/property_list.h"
#include "core/platform/regular_file.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

QString utcStamp()
{
    return QDateTime::currentDateTimeUtc().toString(u"yyyyMMdd'T'HHmmss'Z'"_s);
}

} // namespace

void UserDefaults::State::load()
{
    // Only a file that is not there is a new suite; one we may not look at is not, nor is a
    // FIFO or a device in its place, which is never opened.
    const RegularFile::Opened opened = RegularFile::open(filePath);
    if (opened.status == RegularFile::Status::Absent)
        return;
    if (opened.status != RegularFile::Status::Ok) {
        keepInPlace(opened.problem);
        return;
    }
    QFile &file = *opened.file;
    // Read no more than the limit: a huge file must not stall the start.
    const bool tooLarge = file.size() > UserDefaults::maxFileSize;
    const QByteArray bytes = tooLarge ? QByteArray() : file.read(UserDefaults::maxFileSize + 1);
    if (file.error() != QFileDevice::NoError) {
        keepInPlace(file.errorString());
        return;
    }
    file.close();
    if (tooLarge || bytes.size() > UserDefaults::maxFileSize) {
        setAside(SettingsTrouble::Kind::TooLarge, u"larger than %1 bytes"_s.arg(UserDefaults::maxFileSize));
        return;
    }
    auto result = PropertyList::parse(bytes);
    if (result.value) {
        stored = std::move(*result.value);
        if (result.replaced > 0) {
            qCWarning(Log::prefs).noquote()
                << u"Suite file %1 holds %2 unpaired surrogate code units, which no settings file can carry; they "
                   "read as U+FFFD"_s.arg(filePath, NumberFormat::integer(result.replaced));
        }
        return;
    }
    setAside(SettingsTrouble::Kind::Corrupt, result.error);
}

// A file that could not be opened or read may be intact (a wrong permission, a passing I/O
// error): it stays where it is and is never replaced, so that the settings come back once it
// can be read again. Until then the suite lives in memory.
void UserDefaults::State::keepInPlace(const QString &problem)
{
    writable = false;
    loadTrouble = SettingsTrouble{SettingsTrouble::Kind::Unopenable, filePath, {}, problem};
    qCWarning(Log::prefs).noquote()
        << u"Suite file %1 cannot be opened (%2); it is left as it is and changes to the suite stay in memory"_s.arg(
               filePath, problem);
}

// A file that was read and is not ours is never overwritten: it is renamed, and the suite
// starts empty.
void UserDefaults::State::setAside(SettingsTrouble::Kind kind, const QString &problem)
{
    const QString base = filePath + ".corrupt-"_L1 + utcStamp();
    QString target = base;
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = base + u'-' + NumberFormat::integer(n);
    if (QFile::rename(filePath, target)) {
        loadTrouble = SettingsTrouble{kind, filePath, target, problem};
        qCWarning(Log::prefs).noquote()
            << u"Suite file %1 cannot be read (%2); set aside as %3, starting from the defaults"_s.arg(filePath,
                                                                                                       problem, target);
    } else {
        writable = false;
        loadTrouble = SettingsTrouble{kind, filePath, {}, problem};
        qCWarning(Log::prefs).noquote()
            << u"Suite file %1 cannot be read (%2) nor set aside; changes to the suite stay in memory"_s.arg(filePath,
                                                                                                             problem);
    }
}
