// Every pane speaks of this desktop: each screen gets an island between the strips, pins go to
// the tray and gestures come from a touchpad. No text a pane shows presupposes notched
// hardware or another system's vocabulary.
#include "ui/settings/settings_panes.h"
#include "ui/settings/welcome/welcome_sheet.h"

#include "core/platform/user_defaults.h"
#include "core/prefs/key.h"

#include "qt_printers.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// What a user can read of `root`: label and button texts, tool tips, accessible names and
// placeholders, as plain text.
QStringList shownTexts(const QWidget &root)
{
    QStringList texts;
    for (const QWidget *widget : root.findChildren<QWidget *>()) {
        texts << widget->toolTip() << widget->accessibleName() << widget->accessibleDescription();
        if (const auto *label = qobject_cast<const QLabel *>(widget)) {
            QTextDocument document;
            document.setHtml(label->text());
            texts << (label->textFormat() == Qt::PlainText ? label->text() : document.toPlainText());
        } else if (const auto *button = qobject_cast<const QAbstractButton *>(widget)) {
            texts << button->text();
        } else if (const auto *field = qobject_cast<const QLineEdit *>(widget)) {
            texts << field->placeholderText();
        }
    }
    texts.removeAll(QString());
    return texts;
}

void expectLinuxWords(const QWidget &root)
{
    const QStringList texts = shownTexts(root);
    EXPECT_FALSE(texts.isEmpty());
    for (const QString &text : texts) {
        for (const QString &word : {u"notch"_s, u"menu bar"_s, u"trackpad"_s, u"Dock"_s, u"macOS"_s})
            EXPECT_FALSE(text.contains(word, Qt::CaseInsensitive)) << text.toStdString();
    }
}

class LinuxTexts : public testing::TestWithParam<SettingsTab>
{
protected:
    void SetUp() override { Prefs::removeAll(UserDefaults::standard()); }
    void TearDown() override { Prefs::removeAll(UserDefaults::standard()); }
};

TEST_P(LinuxTexts, PaneSpeaksOfThisDesktop)
{
    const std::unique_ptr<QWidget> pane = SettingsPanes::make(GetParam());
    expectLinuxWords(*pane);
}

INSTANTIATE_TEST_SUITE_P(Tabs, LinuxTexts,
                         testing::Values(SettingsTab::Tickers, SettingsTab::News, SettingsTab::Text,
                                         SettingsTab::Motion, SettingsTab::Notch, SettingsTab::Alerts,
                                         SettingsTab::Controls, SettingsTab::Experimental, SettingsTab::About),
                         [](const auto &tab) { return Prefs::rawValue(tab.param).toStdString(); });

TEST(LinuxTextsWelcome, TheWelcomeSheetSpeaksOfThisDesktop)
{
    const WelcomeSheet sheet({});
    expectLinuxWords(sheet);
}

} // namespace
