#include "core/services/login_item.h"

#include "core/models/settings_keys.h"
#include "core/platform/log.h"
#include "core/platform/regular_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace {

// More than any entry of ours; what lies beyond is not read.
constexpr qint64 maxEntrySize = 64 * 1024;

// Characters that must be escaped with a backslash inside a quoted "Exec" argument.
bool escapedInQuotes(QChar c)
{
    return c == u'"' || c == u'`' || c == u'$' || c == u'\\';
}

// The escapes of a string value of a desktop entry: "\s", "\n", "\t", "\r" and "\\".
// Unknown escapes stay as they are.
QString unescapeString(const QString &value)
{
    QString text;
    text.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c != u'\\' || i + 1 == value.size()) {
            text += c;
            continue;
        }
        const QChar next = value.at(++i);
        switch (next.unicode()) {
        case u's':
            text += u' ';
            break;
        case u'n':
            text += u'\n';
            break;
        case u't':
            text += u'\t';
            break;
        case u'r':
            text += u'\r';
            break;
        case u'\\':
            text += u'\\';
            break;
        default:
            text += c;
            text += next;
            break;
        }
    }
    return text;
}

// The keys of the "Desktop Entry" group that decide the status; the last of a repeated key wins.
struct EntryKeys
{
    std::optional<QString> exec;
    bool hidden = false;
    bool autostartDisabled = false;
};

EntryKeys readEntryKeys(const QString &text)
{
    EntryKeys keys;
    bool inEntryGroup = false;
    const QStringList lines = text.split(u'\n');
    for (const QString &rawLine : lines) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            inEntryGroup = line == u"[Desktop Entry]"_s;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (!inEntryGroup || equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if (key == u"Exec"_s)
            keys.exec = value;
        else if (key == u"Hidden"_s)
            keys.hidden = value == u"true"_s;
        else if (key == u"X-GNOME-Autostart-enabled"_s)
            keys.autostartDisabled = value == u"false"_s;
    }
    return keys;
}

} // namespace

LoginItem::LoginItem(QString autostartFolder, QString program)
    : m_folder(std::move(autostartFolder)), m_program(std::move(program))
{ }

QString LoginItem::defaultAutostartFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/autostart"_s;
}

QString LoginItem::defaultProgram()
{
    return QCoreApplication::applicationFilePath();
}

QString LoginItem::entryPath() const
{
    return QDir(m_folder).filePath(QLatin1StringView(appId) + u".desktop"_s);
}

LoginItem::Status LoginItem::status() const
{
    // Only a regular file is opened: reading a pipe put in its place would never return.
    const RegularFile::Read file = RegularFile::read(entryPath(), maxEntrySize);
    // An entry in a folder we may not look into is none we could have made.
    if (file.status == RegularFile::Status::Absent || file.status == RegularFile::Status::Unreachable)
        return Status::NotRegistered;
    if (file.status != RegularFile::Status::Ok)
        return Status::Stale;
    const EntryKeys keys = readEntryKeys(QString::fromUtf8(file.bytes));
    if (keys.hidden || keys.autostartDisabled)
        return Status::Disabled;
    const std::optional<QString> program = keys.exec ? execProgram(*keys.exec) : std::nullopt;
    return program && startsThisProgram(*program) ? Status::Enabled : Status::Stale;
}

bool LoginItem::startsThisProgram(const QString &program) const
{
    if (program == m_program)
        return true;
    // A link to this program starts this program too. A bare name is looked up on the
    // session's search path, which is not ours to guess.
    if (!QDir::isAbsolutePath(program))
        return false;
    const QString canonical = QFileInfo(program).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(m_program).canonicalFilePath();
}

void LoginItem::sync() const
{
    const bool want = SettingsKeys::fennerwhiskLaunchAtLogin().value();
    const Status current = status();
    if (want) {
        if (current == Status::Enabled || current == Status::Disabled)
            return;
        if (const auto error = registerItem()) {
            qCCritical(Log::launchAtLogin()).noquote() << u"login-item register failed: "_s + *error;
            return;
        }
        qCInfo(Log::launchAtLogin()).noquote() << u"registered login item (status now "_s + statusText(status()) + u')';
        return;
    }
    if (current == Status::NotRegistered || current == Status::Disabled)
        return;
    if (const auto error = unregisterItem()) {
        qCCritical(Log::launchAtLogin()).noquote() << u"login-item unregister failed: "_s + *error;
        return;
    }
    qCInfo(Log::launchAtLogin()) << "unregistered login item";
}

bool LoginItem::isBlocked() const
{
    return SettingsKeys::fennerwhiskLaunchAtLogin().value() && status() == Status::Disabled;
}

std::optional<QString> LoginItem::registerItem() const
{
    if (!QDir::isAbsolutePath(m_program))
        return u"no absolute path of the program to start"_s;
    if (!QDir().mkpath(m_folder))
        return u"cannot create the folder "_s + m_folder;
    const QByteArray entry = desktopEntry(m_program);
    QSaveFile file(entryPath());
    // Flush and check before committing: Qt 6.4's commit() reports success after a failed
    // buffered write and puts the truncated file in place. Leaving without commit() discards
    // the temporary file and keeps the old entry.
    if (!file.open(QIODevice::WriteOnly) || file.write(entry) != entry.size() || !file.flush() ||
        file.error() != QFileDevice::NoError || !file.commit())
        return file.errorString();
    return std::nullopt;
}

std::optional<QString> LoginItem::unregisterItem() const
{
    QFile file(entryPath());
    if (!file.remove())
        return file.errorString();
    return std::nullopt;
}

QString LoginItem::statusText(Status status)
{
    switch (status) {
    case Status::Enabled:
        return u"enabled"_s;
    case Status::NotRegistered:
        return u"not registered"_s;
    case Status::Disabled:
        return u"disabled"_s;
    case Status::Stale:
        return u"stale"_s;
    }
    return {};
}

QByteArray LoginItem::desktopEntry(const QString &program)
{
    const QString text = u"[Desktop Entry]\n"
                         u"Type=Application\n"
                         u"Name=Fennerwhisk\n"
                         u"Exec="_s +
        execValue(program) + u"\nX-GNOME-Autostart-enabled=true\n"_s;
    return text.toUtf8();
}

QString LoginItem::execValue(const QString &program)
{
    // Quoted whole, so that no character of the path can split it or mean something to a
    // shell; inside the quotes ", `, $ and \ take a backslash.
    QString quoted = u"\""_s;
    for (const QChar c : program) {
        if (escapedInQuotes(c))
            quoted += u'\\';
        quoted += c;
    }
    quoted += u'"';
    // Then the escapes of any string value of the file: the backslashes just added double
    // (a literal backslash ends up as four), and "%" is doubled so it is no field code.
    QString value;
    value.reserve(quoted.size() + 8);
    for (const QChar c : std::as_const(quoted)) {
        switch (c.unicode()) {
        case u'\\':
            value += u"\\\\"_s;
            break;
        case u'\n':
            value += u"\\n"_s;
            break;
        case u'\t':
            value += u"\\t"_s;
            break;
        case u'\r':
            value += u"\\r"_s;
            break;
        case u'%':
            value += u"%%"_s;
            break;
        default:
            value += c;
            break;
        }
    }
    return value;
}

std::optional<QString> LoginItem::execProgram(const QString &value)
{
    const QString command = unescapeString(value);
    qsizetype i = 0;
    while (i < command.size() && command.at(i) == u' ')
        ++i;
    QString program;
    if (i < command.size() && command.at(i) == u'"') {
        bool closed = false;
        for (++i; i < command.size(); ++i) {
            const QChar c = command.at(i);
            if (c == u'"') {
                closed = true;
                ++i;
                break;
            }
            if (c == u'\\' && i + 1 < command.size() && escapedInQuotes(command.at(i + 1)))
                ++i;
            program += command.at(i);
        }
        // A quoted argument ends with its closing quote and a space or the end.
        if (!closed || (i < command.size() && command.at(i) != u' '))
            return std::nullopt;
    } else {
        const qsizetype end = command.indexOf(u' ', i);
        program = command.mid(i, end < 0 ? -1 : end - i);
    }
    program.replace(u"%%"_s, u"%"_s);
    if (program.isEmpty())
        return std::nullopt;
    return program;
}
