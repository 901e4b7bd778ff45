#pragma once

#include "ui/settings/about/about_pane_model.h"
#include "ui/settings/about/support_section_model.h"
#include "ui/settings/kit/pane_scaffold.h"

#include <QMessageBox>
#include <QPointer>

class AboutSupportSections;
class QCheckBox;
class QLabel;
class QPushButton;

// The "About" tab: who the app is and which version runs, the start-at-login switch, the
// update, privacy, help and legal sections, and a confirmed reset of all settings. Object
// names: "aboutIdentity", "versionLabel", "launchAtLoginToggle", "loginItemWarning",
// "openLoginItemsButton", "resetButton", "resetDoneLabel", and for the confirmation
// "resetConfirmation" with "confirmResetButton" and "cancelResetButton".
class AboutTabPane : public PaneScaffold
{
    Q_OBJECT

public:
    explicit AboutTabPane(QWidget *parent = nullptr);
    AboutTabPane(AboutServices services, SupportServices supportServices, QUrl siteBase, QWidget *parent = nullptr);

    AboutPaneModel &model() { return m_model; }
    AboutSupportSections *supportSections() const { return m_support; }
    // The reset confirmation while it is open.
    QMessageBox *resetConfirmation() const { return m_confirmation; }

private:
    void buildIdentity();
    void buildStartup();
    void buildReset();
    void showConfirmation(bool confirming);

    AboutPaneModel m_model;
    AboutSupportSections *m_support = nullptr;
    QWidget *m_warningRow = nullptr;
    QWidget *m_resetDone = nullptr;
    QPointer<QMessageBox> m_confirmation;
};
