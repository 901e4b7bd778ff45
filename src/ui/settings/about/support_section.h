#pragma once

#include "ui/settings/about/support_section_model.h"

#include <QWidget>

class SettingsGlyph;
class FormSection;
class QAbstractButton;
class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;

// The About pane's "Updates", "Privacy", "Help & support" and "Legal" sections, one under
// another. The version check starts the first time the sections are shown (from Idle only);
// "Check for updates" runs it again. Object names: "checkUpdatesButton", "updateProgress",
// "updateStatus", "downloadButton", "telemetryToggle", "installIdRow", "installIdText",
// "copyIdButton", "copiedLabel", "whatIsSentLink", "helpLink-<n>", "legalText".
class AboutSupportSections : public QWidget
{
    Q_OBJECT

public:
    explicit AboutSupportSections(SupportServices services = SupportServices::platform(),
                                  QUrl siteBase = VersionCheck::defaultSiteBase(),
                                  QString runningVersion = VersionCheck::defaultRunningVersion(),
                                  QWidget *parent = nullptr);

    SupportSectionModel &model() { return m_model; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    FormSection *buildUpdates();
    FormSection *buildPrivacy();
    FormSection *buildHelp();
    FormSection *buildLegal();
    void showCheckState();
    void showInstallId();

    SupportSectionModel m_model;
    QPushButton *m_checkButton = nullptr;
    QProgressBar *m_progress = nullptr;
    SettingsGlyph *m_statusGlyph = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_download = nullptr;
    FormSection *m_privacy = nullptr;
    QWidget *m_idRow = nullptr;
    QLabel *m_idText = nullptr;
    QLabel *m_copied = nullptr;
};
