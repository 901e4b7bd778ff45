#pragma once

#include "core/platform/settings_trouble.h"
#include "core/platform/user_defaults.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

class AlertNotifier;

// Tells the user, once each, about trouble with a settings file: as a desktop notification
// where a notification service takes it, else as a line that the settings window shows above
// its panes for the rest of the session.
class SettingsTroubleReporter : public QObject
{
    Q_OBJECT

public:
    explicit SettingsTroubleReporter(AlertNotifier &notifier, QObject *parent = nullptr);

    // Lives for the whole process, over AlertNotifier::shared().
    static SettingsTroubleReporter &shared();

    // Tells the suite's trouble from reading its file, if any, and from now on the trouble of
    // its writes: the first of each kind (a file that cannot be written, settings too large
    // for one, a value no file can hold).
    void watch(const UserDefaults &suite);

    // Tells `trouble` unless the same kind of trouble with the same file was told already.
    void report(const SettingsTrouble &trouble);

    // What no notification could show, oldest first, in the words of SettingsTroubleText::body.
    const QStringList &unshownLines() const { return m_unshown; }

Q_SIGNALS:
    void unshownLinesChanged();

private:
    // The notification service answers each report in its own time; the lines keep the order
    // in which the troubles were reported.
    void showInSettings(int order, const QString &line);

    AlertNotifier &m_notifier;
    QSet<QString> m_told; // kind and file of every trouble told
    QStringList m_unshown;
    QList<int> m_unshownOrder; // each unshown line's place among the reports
    int m_reported = 0;
};
