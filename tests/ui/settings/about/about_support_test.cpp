// The About pane's support sections: the version check as the pane shows it, the usage switch
// and install id, the help links and the legal text.
#include "ui/settings/about/support_section.h"

#include "core/data/endpoints.h"
#include "core/models/settings_keys.h"
#include "core/platform/user_defaults.h"
#include "ui/settings/kit/form_section.h"

#include "fake_http_server.h"
#include "pane_test_support.h"
#include "qt_printers.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace SettingsKeys;

namespace {

// A full 36-character id. The pane shows only its first eight characters, 0B7C2A4E, while the copy
// button must hand over the whole string, so tests can tell the two apart.
const QString installId = u"0B7C2A4E-9F31-4C5D-8E2A-1D3F5B7C9E11"_s;

// A usage-report address for the test's duration (the build has none).
struct ReportAddress
{
    // The address is shared state read while the sections are being built, so this object has to
    // exist before makeSections() is called. Sections built earlier keep the layout they got
    // without an address.
    ReportAddress() { Endpoints::current().usageReport = QUrl(u"http://127.0.0.1:9/"_s); }
    // Resets to an empty URL, not to whatever was there before. Two overlapping instances would
    // therefore clear the address as soon as the inner one ends.
    ~ReportAddress() { Endpoints::current().usageReport = QUrl(); }
};

// Replaces the pane's outside effects with counters and lists, so a test can assert that a click
// reached the right service without opening a browser, a folder or the clipboard.
class AboutSupportTest : public PaneTest
{
protected:
    SupportServices services()
    {
        // The order of the lambdas is what binds them: schedule reset, open a URL, open the logs
        // folder, copy text. The first and third have the same signature, so swapping them would
        // still compile. They capture the fixture, so nothing that holds them may outlive it.
        return {
            [this] { ++scheduleResets; },
            [this](const QUrl &url) { opened << url; },
            [this] { ++logFolders; },
            [this](const QString &text) { copied << text; },
        };
    }
    // The running version is fixed at 1.4.2, which makes a published 1.5.0 newer and a published
    // 1.4.2 current. With the default empty base there is no address to check.
    std::unique_ptr<AboutSupportSections> makeSections(const QUrl &siteBase = {})
    {
        return std::make_unique<AboutSupportSections>(services(), siteBase, u"1.4.2"_s);
    }

    int scheduleResets = 0;
    int logFolders = 0;
    QList<QUrl> opened;
    QStringList copied;
};

// ---- the model

TEST_F(AboutSupportTest, ModelTexts)
{
    EXPECT_EQ(SupportSectionModel::availableText(u"1.5.0"_s), u"1.5.0 is available."_s);
    EXPECT_EQ(SupportSectionModel::upToDateText(), u"You're on the latest version."_s);
    EXPECT_EQ(SupportSectionModel::failedText(), u"Couldn't reach the update server."_s);
    EXPECT_EQ(SupportSectionModel::shareTitle(), u"Share usage statistics"_s);
    EXPECT_TRUE(SupportSectionModel::legalText().startsWith(
        u"Fennerwhisk shows market data for information only — it is not financial, investment, or trading advice."_s));
    EXPECT_TRUE(SupportSectionModel::legalText().endsWith(
        u"Caldrumwerk accepts no liability for any loss or damage arising from use of the app or its data."_s));
    // Both captions must stay free of wording that fits only macOS.
    for (const QString &text : {SupportSectionModel::privacyCaption(), SupportSectionModel::updatesCaption()}) {
        EXPECT_FALSE(text.contains(u"Mac"_s) || text.contains(u"DMG"_s) || text.contains(u"/Applications"_s))
            << text.toStdString();
    }
}

TEST_F(AboutSupportTest, ModelInstallIdLine)
{
    SupportSectionModel model(services(), {}, u"1.0"_s);
    EXPECT_EQ(model.installIdText(), std::nullopt) << "no id stored yet";
    fennerwhiskInstallID().setValue(installId);
    EXPECT_EQ(model.installIdText(), u"ID 0B7C2A4E…"_s);
    fennerwhiskInstallID().setValue(u"ABC"_s);
    EXPECT_EQ(model.installIdText(), u"ID ABC…"_s) << "a short id is shown whole, the ellipsis follows anyway";
    // The short id is still stored here, so the line disappears because of the switch alone.
    fennerwhiskTelemetryEnabled().setValue(false);
    EXPECT_EQ(model.installIdText(), std::nullopt);
}

TEST_F(AboutSupportTest, ModelTelemetrySwitch)
{
    SupportSectionModel model(services(), {}, u"1.0"_s);
    fennerwhiskInstallID().setValue(installId);
    // The setting is written first because telemetryChanged() takes no argument and acts on the
    // stored value: off deletes the id, on resets the schedule.
    fennerwhiskTelemetryEnabled().setValue(false);
    model.telemetryChanged();
    EXPECT_EQ(fennerwhiskInstallID().value(), QString()) << "switching off deletes the id";
    // Switching off must not restart the schedule; only the later switch back on counts.
    EXPECT_EQ(scheduleResets, 0);
    fennerwhiskTelemetryEnabled().setValue(true);
    model.telemetryChanged();
    EXPECT_EQ(scheduleResets, 1);
}

TEST_F(AboutSupportTest, OnlyLinksWithAKnownAddressAreOffered)
{
    // The maker's site has no public host in this build: only the logs folder remains.
    const auto links = SupportSectionModel::helpLinks();
    // Has to stop the test on a mismatch, since links[0] is read next.
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links[0].title, u"Open logs folder"_s);
    EXPECT_EQ(SupportSectionModel::whatIsSentUrl(), std::nullopt);
}

// ---- the sections

TEST_F(AboutSupportTest, SectionsInOrder)
{
    // The headers are collected from the object tree, so this checks the order of the children and
    // not their positions on screen.
    auto sections = makeSections();
    QStringList headers;
    for (const FormSection *section : sections->findChildren<FormSection *>())
        headers << section->header();
    // This build has no report address: nothing offers to share usage.
    EXPECT_EQ(headers, (QStringList{u"Updates"_s, u"Help & support"_s, u"Legal"_s}));
    EXPECT_EQ(sections->findChild<QCheckBox *>(u"telemetryToggle"_s), nullptr);
    EXPECT_EQ(child<QLabel>(*sections, u"legalText"_s)->text(), SupportSectionModel::legalText());

    // Declared before the rebuild so that the second set of sections sees an address and adds
    // Privacy between Updates and Help & support.
    const ReportAddress address;
    sections = makeSections();
    headers.clear();
    for (const FormSection *section : sections->findChildren<FormSection *>())
        headers << section->header();
    EXPECT_EQ(headers, (QStringList{u"Updates"_s, u"Privacy"_s, u"Help & support"_s, u"Legal"_s}));
}

TEST_F(AboutSupportTest, WithoutAnAddressNothingIsCheckedAndTheCaptionSaysWhereUpdatesComeFrom)
{
    auto sections = makeSections();
    sections->show();
    // Gives anything queued by show() a chance to run; otherwise Idle could just mean that a check
    // had not started yet.
    QCoreApplication::processEvents();
    EXPECT_EQ(sections->model().versionCheck().state(), VersionCheck::State::Idle) << "no check, so no failure";
    EXPECT_EQ(sections->findChild<QPushButton *>(u"checkUpdatesButton"_s), nullptr);
    EXPECT_EQ(sections->findChild<QLabel *>(u"updateStatus"_s), nullptr);
    QStringList texts;
    for (const QLabel *label : sections->findChildren<QLabel *>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(SupportSectionModel::noCheckCaption()));
    EXPECT_FALSE(texts.contains(SupportSectionModel::failedText()));
}

TEST_F(AboutSupportTest, ANewerVersionOffersTheDownload)
{
    FakeHttpServer server;
    // The delay holds the reply back while the disabled button and the visible progress are
    // asserted.
    server.serve("/fennerwhisk/version.json",
                 FakeHttpServer::Reply::json(R"({"version":"1.5.0"})").delayedBy(std::chrono::milliseconds(100)));
    auto sections = makeSections(server.url());
    sections->show();
    // Nobody has clicked yet: showing the sections is what started this check, and the button is
    // disabled straight away.
    auto *button = child<QPushButton>(*sections, u"checkUpdatesButton"_s);
    EXPECT_FALSE(button->isEnabled()) << "disabled while the check runs";
    EXPECT_TRUE(child<QWidget>(*sections, u"updateProgress"_s)->isVisible());
    auto *status = child<QLabel>(*sections, u"updateStatus"_s);
    // An empty status means no result so far. The wait ends as soon as text appears, and 8000 ms
    // is only the upper limit.
    ASSERT_TRUE(QTest::qWaitFor([status] { return !status->text().isEmpty(); }, 8000));
    EXPECT_EQ(status->text(), u"1.5.0 is available."_s);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_FALSE(child<QWidget>(*sections, u"updateProgress"_s)->isVisible());
    auto *download = child<QPushButton>(*sections, u"downloadButton"_s);
    ASSERT_TRUE(download->isVisible());
    QTest::mouseClick(download, Qt::LeftButton);
    // The button opens the site's /fennerwhisk page, not the version.json file that was fetched.
    EXPECT_EQ(opened, QList<QUrl>{server.url(u"/fennerwhisk"_s)});

    // The published version is now the running one: "Check for updates" says so.
    server.serve("/fennerwhisk/version.json", FakeHttpServer::Reply::json(R"({"version":"1.4.2"})"));
    QTest::mouseClick(button, Qt::LeftButton);
    // Waits for the exact text, because a test for non-empty text could be met by the result of
    // the first check.
    ASSERT_TRUE(QTest::qWaitFor([status] { return status->text() == u"You're on the latest version."_s; }, 8000));
    EXPECT_FALSE(download->isVisible());
    // One request came from showing the sections and one from the click.
    EXPECT_EQ(server.requests().size(), 2);
}

TEST_F(AboutSupportTest, AServersVersionTextIsNeverReadAsMarkup)
{
    FakeHttpServer server;
    // The leading 9 already beats the running 1, so this counts as an available version and its
    // raw text reaches the label.
    server.serve("/fennerwhisk/version.json", FakeHttpServer::Reply::json(R"({"version":"9.<b>1</b>"})"));
    auto sections = makeSections(server.url());
    sections->show();
    auto *status = child<QLabel>(*sections, u"updateStatus"_s);
    ASSERT_TRUE(QTest::qWaitFor([status] { return !status->text().isEmpty(); }, 8000));
    EXPECT_EQ(status->text(), u"9.<b>1</b> is available."_s);
    // text() returns the raw string whatever the format is, so the line above can't prove how it
    // is drawn. With a QLabel's default automatic format the tags could be taken as rich text;
    // plain text rules that out.
    EXPECT_EQ(status->textFormat(), Qt::PlainText);
}

TEST_F(AboutSupportTest, ThePaneGoingAwayMidCheckIsSafe)
{
    FakeHttpServer server;
    server.serve("/fennerwhisk/version.json",
                 FakeHttpServer::Reply::json(R"({"version":"2.0"})").delayedBy(std::chrono::milliseconds(100)));
    auto sections = makeSections(server.url());
    sections->show();
    // Makes sure the request is really under way before the sections are destroyed. Without this
    // wait the test could pass without ever having a reply to drop.
    ASSERT_TRUE(server.waitForRequests(1));
    sections.reset();
    // Longer than the 100 ms delay, so the event loop is still running when the late reply comes
    // in.
    QTest::qWait(300); // the reply arrives and is dropped
    SUCCEED();
}

TEST_F(AboutSupportTest, TheIdRowFollowsTheSwitchAndTheStoredId)
{
    const ReportAddress address;
    auto sections = makeSections();
    sections->show();
    // The row is found even while it is hidden: it is built once and then shown or hidden as the
    // settings change.
    auto *row = child<QWidget>(*sections, u"installIdRow"_s);
    EXPECT_FALSE(row->isVisible()) << "sharing on, but no id yet";

    fennerwhiskInstallID().setValue(installId); // the reporter makes one later
    // Asserted right after the write with no event processing between, so the row has to react to
    // the stored id synchronously.
    EXPECT_TRUE(row->isVisible());
    EXPECT_EQ(child<QLabel>(*sections, u"installIdText"_s)->text(), u"ID 0B7C2A4E…"_s);

    auto *copiedLabel = child<QLabel>(*sections, u"copiedLabel"_s);
    EXPECT_FALSE(copiedLabel->isVisible());
    QTest::mouseClick(child<QPushButton>(*sections, u"copyIdButton"_s), Qt::LeftButton);
    // The full stored id is copied, not the shortened text in the label.
    EXPECT_EQ(copied, QStringList{installId}) << "all 36 characters";
    EXPECT_TRUE(copiedLabel->isVisible());

    auto *toggle = child<QCheckBox>(*sections, u"telemetryToggle"_s);
    EXPECT_TRUE(toggle->isChecked());
    // This one click has to store the switch as off, delete the id and hide the row, which the
    // next three checks confirm.
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_FALSE(fennerwhiskTelemetryEnabled().value());
    EXPECT_EQ(fennerwhiskInstallID().value(), QString());
    EXPECT_FALSE(row->isVisible());

    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(fennerwhiskTelemetryEnabled().value());
    // Still one after two clicks: the switch-off added nothing.
    EXPECT_EQ(scheduleResets, 1);
    EXPECT_FALSE(row->isVisible()) << "until the reporter stores a new id";
}

TEST_F(AboutSupportTest, TheLogsFolderEntryRunsItsAction)
{
    auto sections = makeSections();
    sections->show();
    // The number in the object name is the zero-based position in helpLinks().
    auto *link = child<QPushButton>(*sections, u"helpLink-0"_s);
    EXPECT_EQ(link->text(), u"Open logs folder"_s);
    QTest::mouseClick(link, Qt::LeftButton);
    EXPECT_EQ(logFolders, 1);
    // The folder goes through its own callback and never through the URL opener.
    EXPECT_TRUE(opened.isEmpty());
}

} // namespace
