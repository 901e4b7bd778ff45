#pragma once

#include <QString>

// Something that went wrong with a settings file, kept so that the user can be told about it.
struct SettingsTrouble
{
    enum class Kind {
        Unopenable, // the file exists but could not be opened or read; it is left as it is
        Corrupt, // the file was read but is not a property list of ours
        TooLarge, // the file is larger than any settings file we write
        NotSaved, // the file could not be written
        TooLargeToSave, // the settings would make a file larger than any we read; the old file stays
        Unstorable, // a new value cannot be put in a settings file at all; the old value stays
    };

    Kind kind = Kind::Corrupt;
    QString filePath;
    // Where a corrupt or oversized file was moved to; empty when it stayed in place.
    QString setAsidePath;
    // The system's words for what failed ("Permission denied"), when it gave any; for an
    // unstorable value, the name of its setting.
    QString reason;

    friend bool operator==(const SettingsTrouble &, const SettingsTrouble &) = default;
};

namespace SettingsTroubleText {

// A short headline for a desktop notification.
QString title(const SettingsTrouble &trouble);
// What happened and what it means, in plain words, naming the file (with "~" for the home
// folder) and the copy set aside. Used as the notification's body and as the settings
// window's line.
QString body(const SettingsTrouble &trouble);
// `path` with the home folder written as "~".
QString displayPath(const QString &path);

} // namespace SettingsTroubleText
