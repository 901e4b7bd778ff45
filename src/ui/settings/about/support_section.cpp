/*
 * Builds the update, privacy, help and legal sections as widgets on top of a SupportSectionModel,
 * which holds the texts and carries out the actions. Clicks go to the model or its version check,
 * and results come back through signals: a state change of the check repaints the whole update
 * row, and a change of the usage-sharing setting or the stored ID refreshes the ID row. Two
 * sections depend on the build or configuration, so the widget pointers of a part that was not
 * built stay null. The constructor builds everything first and paints the check's state last.
 */
#include "ui/settings/about/support_section.h"

#include "core/models/settings_keys.h"
#include "ui/settings/about/about_row_visibility.h"
#include "ui/settings/kit/form_section.h"
#include "ui/settings/kit/pane_style.h"
#include "ui/settings/kit/pref_binding.h"
#include "ui/settings/settings_glyph.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFontDatabase>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// Shared by the status text and its glyph, so the two match in showCheckState.
const QColor green(0x2f, 0xa8, 0x4f);
const QColor yellow(0xd9, 0xa4, 0x00);

// A button that looks like a link: no frame, accent-coloured text, a pointing hand.
QPushButton *linkButton(const QString &title, int pixelSize, QWidget *parent)
{
    auto *button = new QPushButton(title, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    QFont font = button->font();
    font.setPixelSize(pixelSize);
    button->setFont(font);
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, PaneStyle::accentColor(palette));
    button->setPalette(palette);
    button->setStyleSheet(u"QPushButton { border: none; padding: 2px 0px; text-align: left; }"_s);
    // Maximum keeps the button from growing past its size hint, so the empty space to the right of
    // the text does not react to clicks.
    button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return button;
}

QLabel *captionLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // The default format guesses whether a text is markup; plain text shows characters such as <
    // and & as they are.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    FormSection::styleAsCaption(label);
    return label;
}

} // namespace

AboutSupportSections::AboutSupportSections(SupportServices services, QUrl siteBase, QString runningVersion,
                                           QWidget *parent)
    : QWidget(parent), m_model(std::move(services), std::move(siteBase), std::move(runningVersion))
{
    setObjectName(u"aboutSupportSections"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(PaneStyle::sectionSpacing);
    layout->addWidget(buildUpdates());
    // Without usage sharing the section is left out altogether, and m_privacy, m_idRow and the
    // labels in that row stay null.
    if (SupportSectionModel::offersUsageSharing())
        layout->addWidget(buildPrivacy());
    layout->addWidget(buildHelp());
    layout->addWidget(buildLegal());
    connect(&m_model.versionCheck(), &VersionCheck::stateChanged, this, &AboutSupportSections::showCheckState);
    // Connecting does not replay the current state, so this first call is what hides the progress
    // bar, glyph and download button until they are wanted.
    showCheckState();
}

void AboutSupportSections::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Show events come again whenever the pane is reopened or its window restored, hence
    // checkIfIdle here, while the button calls check() directly.
    if (m_model.checksForUpdates())
        m_model.versionCheck().checkIfIdle();
}

FormSection *AboutSupportSections::buildUpdates()
{
    auto *section = new FormSection(SupportSectionModel::updatesHeader(), this);
    // Returning early leaves m_checkButton null, which showCheckState takes as the sign that none
    // of the update widgets exist.
    if (!m_model.checksForUpdates()) {
        section->addRow(captionLabel(SupportSectionModel::noCheckCaption(), section));
        return section;
    }
    QBoxLayout *row = section->addRowLayout();
    row->setSpacing(8);
    QWidget *rowWidget = row->parentWidget();

    m_checkButton = new QPushButton(SupportSectionModel::checkButtonTitle(), rowWidget);
    m_checkButton->setObjectName(u"checkUpdatesButton"_s);
    connect(m_checkButton, &QPushButton::clicked, this, [this] { m_model.versionCheck().check(); });
    row->addWidget(m_checkButton);

    m_progress = new QProgressBar(rowWidget);
    m_progress->setObjectName(u"updateProgress"_s);
    m_progress->setRange(0, 0); // busy
    m_progress->setTextVisible(false);
    m_progress->setFixedSize(48, 8);
    row->addWidget(m_progress, 0, Qt::AlignVCenter);

    m_statusGlyph = new SettingsGlyph(u"checkmark.circle.fill"_s, green, 13, rowWidget);
    row->addWidget(m_statusGlyph, 0, Qt::AlignVCenter);
    m_status = captionLabel(QString(), rowWidget);
    m_status->setObjectName(u"updateStatus"_s);
    // Undoes the wrapping that captionLabel turns on, so the status stays on one line beside the
    // buttons.
    m_status->setWordWrap(false);
    // Shows text from the server: never read as markup, and elided rather than widening the pane.
    m_status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // With its size hint ignored, the label lives on the leftover width that this stretch factor
    // gives it.
    row->addWidget(m_status, 1);

    m_download = new QPushButton(SupportSectionModel::downloadTitle(), rowWidget);
    m_download->setObjectName(u"downloadButton"_s);
    m_download->setDefault(true);
    connect(m_download, &QPushButton::clicked, this, [this] { m_model.openDownloadPage(); });
    row->addWidget(m_download);

    section->setCaption(SupportSectionModel::updatesCaption());
    return section;
}

// Repaints the row from the check's state alone, so it can be called at any time. Idle shows just
// the enabled button; Checking disables it and shows the bar; UpToDate adds green text and a tick;
// Available adds yellow text, an arrow and possibly the download button; Failed shows its text in
// the secondary colour without a glyph.
void AboutSupportSections::showCheckState()
{
    if (!m_checkButton)
        return;
    const VersionCheck::State state = m_model.versionCheck().state();
    // Disabled while a check runs, so a second click cannot start another one.
    m_checkButton->setEnabled(state != VersionCheck::State::Checking);
    m_progress->setVisible(state == VersionCheck::State::Checking);

    const QString text = m_model.statusText();
    QPalette palette = m_status->palette();
    QColor color = PaneStyle::secondaryTextColor(palette);
    if (state == VersionCheck::State::UpToDate)
        color = green;
    else if (state == VersionCheck::State::Available)
        color = yellow;
    palette.setColor(QPalette::WindowText, color);
    m_status->setPalette(palette);
    m_status->setText(text);
    m_status->setToolTip(state == VersionCheck::State::Available ? text : QString());
    // Idle and Checking have an empty text, and the label is hidden rather than left blank in the
    // row.
    m_status->setVisible(!text.isEmpty());

    const bool glyph = state == VersionCheck::State::UpToDate || state == VersionCheck::State::Available;
    if (glyph) {
        const bool available = state == VersionCheck::State::Available;
        m_statusGlyph->setName(available ? u"arrow.down.circle.fill"_s : u"checkmark.circle.fill"_s);
        m_statusGlyph->setColor(available ? yellow : green);
    }
    m_statusGlyph->setVisible(glyph);
    // A newer version can be known without a product page. The text then still announces it, but
    // there is no button, matching the test in openDownloadPage.
    m_download->setVisible(state == VersionCheck::State::Available &&
                           m_model.versionCheck().productPageUrl().has_value());
}

FormSection *AboutSupportSections::buildPrivacy()
{
    auto *section = new FormSection(SupportSectionModel::privacyHeader(), this);
    // Kept because setAboutRowVisible needs the section to find the separator above the ID row.
    m_privacy = section;
    auto *toggle = new QCheckBox(section);
    toggle->setObjectName(u"telemetryToggle"_s);
    section->addRow(SupportSectionModel::shareTitle(), toggle);
    // The binding has to be made before the connection below: Qt runs the slots of a signal in the
    // order they were connected, and telemetryChanged reads the stored setting, not the check box.
    PrefBind::checkBox(toggle, SettingsKeys::fennerwhiskTelemetryEnabled());
    // After the binding has stored the new value.
    connect(toggle, &QCheckBox::toggled, this, [this] { m_model.telemetryChanged(); });

    section->addRow(captionLabel(SupportSectionModel::privacyCaption(), section));

    m_idRow = new QWidget(section);
    m_idRow->setObjectName(u"installIdRow"_s);
    auto *idLayout = new QHBoxLayout(m_idRow);
    idLayout->setContentsMargins(0, 0, 0, 0);
    idLayout->setSpacing(6);
    m_idText = new QLabel(m_idRow);
    m_idText->setObjectName(u"installIdText"_s);
    m_idText->setTextFormat(Qt::PlainText);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(PaneStyle::captionPixelSize - 1);
    m_idText->setFont(mono);
    idLayout->addWidget(m_idText);
    auto *copy = linkButton(SupportSectionModel::copyTitle(), PaneStyle::captionPixelSize - 1, m_idRow);
    copy->setObjectName(u"copyIdButton"_s);
    connect(copy, &QPushButton::clicked, this, [this] { m_model.copyInstallId(); });
    idLayout->addWidget(copy);
    m_copied = new QLabel(SupportSectionModel::copiedText(), m_idRow);
    m_copied->setObjectName(u"copiedLabel"_s);
    QFont small = m_copied->font();
    small.setPixelSize(PaneStyle::captionPixelSize - 1);
    m_copied->setFont(small);
    // A child hidden explicitly stays hidden when its parent is shown, so the ID row can come and
    // go without revealing this label before a copy.
    m_copied->setVisible(false);
    connect(&m_model, &SupportSectionModel::copiedIdChanged, m_copied, &QLabel::setVisible);
    idLayout->addWidget(m_copied);
    idLayout->addStretch(1);
    // The whole row in the faintest text style.
    QPalette faint = m_idRow->palette();
    QColor tertiary = PaneStyle::secondaryTextColor(faint);
    // Scales the alpha the colour already has instead of setting a fixed one: 1.0 becomes 0.7, and
    // 0.6 becomes 0.42.
    tertiary.setAlphaF(tertiary.alphaF() * 0.7);
    faint.setColor(QPalette::WindowText, tertiary);
    // Set on the two labels and not on the row, so the copy button keeps the accent colour from
    // linkButton.
    m_idText->setPalette(faint);
    m_copied->setPalette(faint);
    section->addRow(m_idRow);
    // The row depends on both settings, so both are followed. The lambdas ignore the value they
    // receive, because showInstallId asks the model, which combines the two.
    PrefBind::follow<bool>(m_idRow, SettingsKeys::fennerwhiskTelemetryEnabled(),
                           [this](const bool &) { showInstallId(); });
    PrefBind::follow<QString>(m_idRow, SettingsKeys::fennerwhiskInstallID(),
                              [this](const QString &) { showInstallId(); });

    if (const std::optional<QUrl> url = SupportSectionModel::whatIsSentUrl()) {
        auto *link = linkButton(SupportSectionModel::whatIsSentTitle(), PaneStyle::captionPixelSize, section);
        link->setObjectName(u"whatIsSentLink"_s);
        // The title is blank because openHelpLink looks only at the address. The address is
        // present inside this branch, so the click cannot fall into the logs-folder case.
        connect(link, &QPushButton::clicked, this, [this, url] { m_model.openHelpLink({{}, url}); });
        section->addRow(link);
    }
    return section;
}

void AboutSupportSections::showInstallId()
{
    if (!m_idRow)
        return;
    const std::optional<QString> text = m_model.installIdText();
    // Without an ID to show the text is emptied as well as hidden, so a deleted ID does not linger
    // in the label.
    m_idText->setText(text.value_or(QString()));
    setAboutRowVisible(m_privacy, m_idRow, text.has_value());
}

FormSection *AboutSupportSections::buildHelp()
{
    auto *section = new FormSection(SupportSectionModel::helpHeader(), this);
    const QList<SupportSectionModel::HelpLink> links = SupportSectionModel::helpLinks();
    for (qsizetype i = 0; i < links.size(); ++i) {
        auto *button = linkButton(links[i].title, PaneStyle::bodyPixelSize, section);
        // The number is the position in the list, not a fixed identity. With all addresses present
        // the logs entry is helpLink-3; if one of the three before it is absent, it becomes
        // helpLink-2.
        button->setObjectName(u"helpLink-"_s + QString::number(i));
        // The link is captured by value, since the list is gone once this method returns.
        connect(button, &QPushButton::clicked, this, [this, link = links[i]] { m_model.openHelpLink(link); });
        section->addRow(button);
    }
    return section;
}

FormSection *AboutSupportSections::buildLegal()
{
    auto *section = new FormSection(SupportSectionModel::legalHeader(), this);
    // The word wrap set by captionLabel lets this long paragraph follow the width of the pane.
    QLabel *text = captionLabel(SupportSectionModel::legalText(), section);
    text->setObjectName(u"legalText"_s);
    section->addRow(text);
    return section;
}
