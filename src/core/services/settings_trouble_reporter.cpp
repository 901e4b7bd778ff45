#include "core/services/settings_trouble_reporter.h"

#include "core/engine/alert_notifier.h"
#include "core/platform/number_format.h"
#include "core/platform/user_defaults_saver.h"

#include <QPointer>

using namespace Qt::StringLiterals;

SettingsTroubleReporter::SettingsTroubleReporter(AlertNotifier &notifier, QObject *parent)
    : QObject(parent), m_notifier(notifier)
{ }

SettingsTroubleReporter &SettingsTroubleReporter::shared()
{
    static SettingsTroubleReporter reporter(AlertNotifier::shared());
    return reporter;
}

void SettingsTroubleReporter::watch(const UserDefaults &suite)
{
    if (const auto trouble = suite.loadTrouble())
        report(*trouble);
    UserDefaultsSaver *saver = UserDefaultsSaver::instance();
    if (!saver)
        return;
    // Emitted on the writing thread; the context makes it arrive on ours.
    connect(saver, &UserDefaultsSaver::saveFailed, this,
            [this, path = suite.filePath()](const QString &failed, const SettingsTrouble &trouble) {
                if (failed == path)
                    report(trouble);
            });
}

void SettingsTroubleReporter::report(const SettingsTrouble &trouble)
{
    const QString key = NumberFormat::integer(int(trouble.kind)) + u' ' + trouble.filePath;
    if (m_told.contains(key))
        return;
    m_told.insert(key);
    const QString title = SettingsTroubleText::title(trouble);
    const QString body = SettingsTroubleText::body(trouble);
    m_notifier.checkService(this, [self = QPointer(this), title, body](bool available) {
        if (!self)
            return;
        if (!available) {
            self->showInSettings(body);
            return;
        }
        self->m_notifier.post(title, body, [self, body](bool shown) {
            if (self && !shown)
                self->showInSettings(body);
        });
    });
}

void SettingsTroubleReporter::showInSettings(const QString &line)
{
    m_unshown.append(line);
    Q_EMIT unshownLinesChanged();
}
