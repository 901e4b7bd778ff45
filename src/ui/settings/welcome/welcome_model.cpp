/*
 * Supplies the welcome window's wording and decides whether it opens. presentAfterLaunch waits and
 * then checks the stored flag; getStarted sets that flag, which keeps later launches quiet. The
 * flag lives in the settings store and not in the object, so a temporary WelcomeModel can read it.
 */
#include "ui/settings/welcome/welcome_model.h"

#include "core/models/settings_keys.h"

using namespace Qt::StringLiterals;

namespace {

QString link(const QString &text, const QUrl &url)
{
    // HTML escaping keeps a quote or ampersand from ending the attribute or starting an entity.
    // Both values go into one arg() call because a second, chained call would take the %2 of an
    // encoded slash, %2F, for its own place marker.
    return u"<a href=\"%1\">%2</a>"_s.arg(url.toString(QUrl::FullyEncoded).toHtmlEscaped(), text.toHtmlEscaped());
}

} // namespace

QString WelcomeModel::title()
{
    return u"Welcome to Fennerwhisk"_s;
}

QString WelcomeModel::tagline()
{
    return u"Live market tickers + news at the top of your screen."_s;
}

QString WelcomeModel::dataTitle()
{
    return u"Market data"_s;
}

QString WelcomeModel::dataText()
{
    return u"Prices and headlines arrive through Fennerwhisk's built-in data engine — nothing extra to install."_s;
}

QString WelcomeModel::tip()
{
    return u"Right-click either strip to open Settings or quit. There is no taskbar entry — that's by design."_s;
}

QString WelcomeModel::legalText(const std::optional<QUrl> &terms, const std::optional<QUrl> &privacy)
{
    // An agreement to documents the user cannot open is no agreement at all.
    if (!terms || !terms->isValid() || !privacy || !privacy->isValid())
        return {};
    return u"By continuing, you agree to the "_s + link(u"Terms of Use"_s, *terms) + u" and "_s +
        link(u"Privacy Notice"_s, *privacy) + u"."_s;
}

QString WelcomeModel::usageNotice()
{
    return u"Fennerwhisk sends anonymous usage counts (no watchlist, no location, no account). "
           "Turn it off in Settings → About."_s;
}

QString WelcomeModel::getStartedTitle()
{
    return u"Get started"_s;
}

bool WelcomeModel::hasBeenSeen() const
{
    return SettingsKeys::fennerwhiskHasSeenWelcome().value();
}

void WelcomeModel::getStarted(const std::function<void()> &onDismiss) const
{
    // Stored before the callback runs, so hasBeenSeen() is already true for anything onDismiss
    // does.
    SettingsKeys::fennerwhiskHasSeenWelcome().setValue(true);
    if (onDismiss)
        onDismiss();
}

Clock::Timer WelcomeModel::presentAfterLaunch(Clock &clock, QObject *context, std::function<void()> present)
{
    return clock.singleShot(launchDelay, context, [present = std::move(present)] {
        // Read when the wait ends, so a flag set meanwhile counts.
        if (!WelcomeModel().hasBeenSeen() && present)
            present();
    });
}
