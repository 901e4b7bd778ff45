#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The program's login item: an entry in the desktop's autostart folder,
// $XDG_CONFIG_HOME/autostart/com.caldrumwerk.fennerwhisk.desktop, that starts this program
// when the user logs in. sync() keeps it in step with the launch-at-login setting; the launch
// sequence calls it once, the About pane again after the user flips its switch:
//
//     LoginItem().sync();
//
// Failures are only logged (category "launch-at-login"); the setting keeps the user's choice
// and the next sync() tries again.
class LoginItem
{
public:
    enum class Status {
        Enabled, // an entry that starts this program
        NotRegistered, // no entry
        Disabled, // an entry switched off: "Hidden=true" or "X-GNOME-Autostart-enabled=false"
        Stale, // an entry that starts another program, or none, or cannot be read
    };

    static constexpr char appId[] = "com.caldrumwerk.fennerwhisk";

    // The entry lives in `autostartFolder` and starts `program`, an absolute path.
    explicit LoginItem(QString autostartFolder = defaultAutostartFolder(), QString program = defaultProgram());

    // $XDG_CONFIG_HOME/autostart, or ~/.config/autostart.
    static QString defaultAutostartFolder();
    // This program's own executable.
    static QString defaultProgram();

    QString entryPath() const;
    Status status() const;

    // Reads the setting `fennerwhiskLaunchAtLogin`. When it is on and there is no entry or one
    // starting another program, writes the entry; when it is off and an entry would start
    // something (enabled or stale), deletes it. Otherwise touches nothing and logs nothing: an
    // entry the user switched off in the desktop's startup settings is theirs, and stays as
    // it is either way.
    void sync() const;

    // The setting asks to start at login, but the desktop holds the entry switched off; only
    // the user can turn it back on, in the desktop's startup applications settings.
    bool isBlocked() const;

    // "enabled", "not registered", "disabled" or "stale".
    static QString statusText(Status status);

    // The entry this class writes for `program`.
    static QByteArray desktopEntry(const QString &program);
    // `program` as one quoted argument of an "Exec" value, escaped for the entry file.
    static QString execValue(const QString &program);
    // The program an "Exec" value (as written in the file) starts: its first argument,
    // unescaped and unquoted; nothing when the value is empty or malformed.
    static std::optional<QString> execProgram(const QString &value);

private:
    bool startsThisProgram(const QString &program) const;
    std::optional<QString> registerItem() const; // nothing on success, else the reason
    std::optional<QString> unregisterItem() const;

    QString m_folder;
    QString m_program;
};
