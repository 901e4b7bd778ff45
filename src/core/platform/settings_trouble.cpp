/*
 * Turns a settings problem into the words shown to the user: a headline from title() and an
 * explanation from body(). Both choose by the kind of trouble and, for a damaged or oversized
 * file, by whether a set-aside path is present. Nothing is kept between calls, and paths are
 * shortened by displayPath() before they enter the text.
 */
#include "core/platform/settings_trouble.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace {

// Brings its own leading space and brackets so that it can follow a placeholder directly:
// "Permission denied" becomes " (Permission denied)", and an empty reason leaves no stray space or
// brackets.
QString because(const QString &reason)
{
    return reason.isEmpty() ? QString() : u" ("_s + reason + u')';
}

const QString inMemoryOnly = u"The defaults are in use, and changes made now last only until Fennerwhisk quits."_s;

} // namespace

namespace SettingsTroubleText {

QString title(const SettingsTrouble &trouble)
{
    switch (trouble.kind) {
    case SettingsTrouble::Kind::Unopenable:
        return u"Fennerwhisk can't open its settings"_s;
    case SettingsTrouble::Kind::Corrupt:
    case SettingsTrouble::Kind::TooLarge:
        // An empty path means that the file stayed where it was, so only a file that was moved
        // aside is announced as a reset.
        return trouble.setAsidePath.isEmpty() ? u"Fennerwhisk can't read its settings"_s
                                              : u"Fennerwhisk's settings were reset"_s;
    case SettingsTrouble::Kind::NotSaved:
    case SettingsTrouble::Kind::TooLargeToSave:
        return u"Fennerwhisk can't save its settings"_s;
    case SettingsTrouble::Kind::Unstorable:
        return u"Fennerwhisk can't save a setting"_s;
    }
    // The switch has no default label, so a compiler can warn when a new kind lacks a case; only a
    // value outside the enum gets here.
    return {};
}

QString body(const SettingsTrouble &trouble)
{
    const QString file = displayPath(trouble.filePath);
    // An empty path comes back empty, so testing the copy below is the same as testing
    // setAsidePath.
    const QString copy = displayPath(trouble.setAsidePath);
    switch (trouble.kind) {
    case SettingsTrouble::Kind::Unopenable:
        // All the texts go into one arg() call, which fills the placeholders in a single pass; a
        // path that itself contains "%2" is therefore not substituted again.
        return u"Fennerwhisk couldn't open its settings file %1%2. The file was left untouched. %3 Once the file "
               "can be read again, restart Fennerwhisk to get your settings back."_s.arg(file, because(trouble.reason),
                                                                                         inMemoryOnly);
    case SettingsTrouble::Kind::Corrupt:
        if (copy.isEmpty())
            return u"Fennerwhisk couldn't read its settings file %1: it is damaged, and it couldn't be moved aside, "
                   "so it was left untouched. %2"_s.arg(file, inMemoryOnly);
        return u"Fennerwhisk couldn't read its settings file %1: it is damaged. It was kept as %2 and the defaults "
               "are in use."_s.arg(file, copy);
    case SettingsTrouble::Kind::TooLarge:
        // The 8 MiB in these sentences is written out by hand and has to follow
        // UserDefaults::maxFileSize.
        if (copy.isEmpty())
            return u"Fennerwhisk's settings file %1 is larger than 8 MiB, far more than settings take, so it wasn't "
                   "read; it couldn't be moved aside either and was left untouched. %2"_s.arg(file, inMemoryOnly);
        return u"Fennerwhisk's settings file %1 is larger than 8 MiB, far more than settings take, so it wasn't "
               "read. It was kept as %2 and the defaults are in use."_s.arg(file, copy);
    case SettingsTrouble::Kind::NotSaved:
        return u"Fennerwhisk couldn't save its settings to %1%2. Your changes are kept while it runs and saved as "
               "soon as the file can be written; if Fennerwhisk quits first, they are lost. Check that the folder "
               "is writable and that this computer's disk isn't full."_s.arg(file, because(trouble.reason));
    case SettingsTrouble::Kind::TooLargeToSave:
        return u"Fennerwhisk's settings have grown larger than 8 MiB, more than it reads back at the next start, so "
               "they weren't saved to %1; the file keeps the settings saved before. Changes made now last only "
               "until Fennerwhisk quits, unless removing slots, channels or alerts brings the settings under "
               "8 MiB again."_s.arg(file);
    case SettingsTrouble::Kind::Unstorable:
        // Here the first placeholder takes the reason, which holds the name of the setting, and
        // the file comes second.
        return u"Fennerwhisk couldn't save a change to a setting%1: the new value holds something that its "
               "settings file %2 can't store, such as a control character. That setting keeps its earlier value; "
               "the others are saved as usual."_s.arg(because(trouble.reason), file);
    }
    return {};
}

QString displayPath(const QString &path)
{
    const QString home = QDir::homePath();
    // The added slash keeps a sibling folder apart: with the home /home/user, "/home/user/a"
    // becomes "~/a" but "/home/user2/a" stays whole. An empty home would otherwise match every
    // absolute path.
    if (home.isEmpty() || home == u"/"_s || !path.startsWith(home + u'/'))
        return path;
    return u'~' + path.mid(home.size());
}

} // namespace SettingsTroubleText
