/*
 * Brings troubles from loading and from saving together in report(), which drops repeats and then
 * puts two questions to the notifier: whether a service is available, and whether the post was
 * shown. A no to either turns the text into an unshown line. Answers may arrive out of order, so a
 * number taken at report time travels with each one and fixes the line's place.
 */
#include "core/services/settings_trouble_reporter.h"

#include "core/engine/alert_notifier.h"
#include "core/platform/number_format.h"
#include "core/platform/user_defaults_saver.h"

#include <QPointer>

#include <algorithm>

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
                // The signal names the file that failed, so each watch lets through its own
                // suite's path alone.
                if (failed == path)
                    report(trouble);
            });
}

void SettingsTroubleReporter::report(const SettingsTrouble &trouble)
{
    const QString key = NumberFormat::integer(int(trouble.kind)) + u' ' + trouble.filePath;
    if (m_told.contains(key))
        return;
    // Marked before any answer is in, so a repeat arriving meanwhile is dropped too.
    m_told.insert(key);
    const QString title = SettingsTroubleText::title(trouble);
    const QString body = SettingsTroubleText::body(trouble);
    const int order = m_reported++;
    m_notifier.checkService(this, [self = QPointer(this), title, body, order](bool available) {
        if (!self)
            return;
        if (!available) {
            self->showInSettings(order, body);
            return;
        }
        self->m_notifier.post(title, body, [self, body, order](bool shown) {
            if (self && !shown)
                self->showInSettings(order, body);
        });
    });
}

void SettingsTroubleReporter::showInSettings(int order, const QString &line)
{
    const auto place = std::upper_bound(m_unshownOrder.begin(), m_unshownOrder.end(), order);
    // With orders 0 and 2 listed, a late 1 gets index 1; inserting there in both lists keeps them
    // parallel.
    const qsizetype index = place - m_unshownOrder.begin();
    m_unshownOrder.insert(index, order);
    m_unshown.insert(index, line);
    Q_EMIT unshownLinesChanged();
}
