/*
 * Builds the settings pane with the application's identity, the launch-at-login switch, the
 * support sections and the reset button, and ties it to an AboutPaneModel. Clicks are passed to
 * the model, and its signals come back to show or hide rows and to open or close the confirmation
 * dialog. The constructor adds the sections from top to bottom. The pane resets nothing itself:
 * the dialog's answer goes to the model as confirmReset or cancelReset.
 */
#include "ui/settings/about/about_pane.h"

#include "core/models/settings_keys.h"
#include "ui/components/app_icon.h"
#include "ui/settings/about/about_row_visibility.h"
#include "ui/settings/about/support_section.h"
#include "ui/settings/kit/form_section.h"
#include "ui/settings/kit/pane_style.h"
#include "ui/settings/kit/pref_binding.h"
#include "ui/settings/settings_glyph.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFontDatabase>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

const QColor warningYellow(0xd9, 0xa4, 0x00);
const QColor doneGreen(0x2f, 0xa8, 0x4f);

// The application icon at a fixed size with rounded corners, sharp at every scale.
class AppIconView : public QWidget
{
public:
    AppIconView(int size, qreal radius, QWidget *parent) : QWidget(parent), m_radius(radius)
    {
        setFixedSize(size, size);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), m_radius, m_radius);
        // The clip must be in place before the icon is painted, as it is what cuts off the
        // corners.
        painter.setClipPath(clip);
        appIcon().paint(&painter, rect());
    }

private:
    qreal m_radius;
};

// A QLabel guesses by default whether its text is rich; with the plain format, characters such as
// angle brackets show as written.
QLabel *plainLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

// Fills in the platform's services and the default site; the constructor below takes them as
// arguments, so a caller can pass its own.
AboutTabPane::AboutTabPane(QWidget *parent)
    : AboutTabPane(AboutServices::platform(), SupportServices::platform(), VersionCheck::defaultSiteBase(), parent)
{ }

AboutTabPane::AboutTabPane(AboutServices services, SupportServices supportServices, QUrl siteBase, QWidget *parent)
    : PaneScaffold(parent), m_model(std::move(services))
{
    setObjectName(u"aboutPane"_s);
    buildIdentity();
    buildStartup();
    m_support = new AboutSupportSections(std::move(supportServices), std::move(siteBase),
                                         VersionCheck::defaultRunningVersion());
    addWidget(m_support);
    buildReset();
    connect(&m_model, &AboutPaneModel::confirmingResetChanged, this, &AboutTabPane::showConfirmation);
}

void AboutTabPane::buildIdentity()
{
    FormSection *section = addSection();
    auto *identity = new QWidget(section);
    identity->setObjectName(u"aboutIdentity"_s);
    auto *column = new QVBoxLayout(identity);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(8);
    column->setAlignment(Qt::AlignHCenter);

    column->addWidget(new AppIconView(96, 20, identity), 0, Qt::AlignHCenter);

    QLabel *name = plainLabel(AboutPaneModel::appName(), identity);
    QFont nameFont = name->font();
    nameFont.setPixelSize(22);
    nameFont.setBold(true);
    name->setFont(nameFont);
    column->addWidget(name, 0, Qt::AlignHCenter);

    QLabel *version = plainLabel(AboutPaneModel::versionString(), identity);
    version->setObjectName(u"versionLabel"_s);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(PaneStyle::bodyPixelSize);
    version->setFont(mono);
    // Labels cannot be selected by default; this lets the version be marked with the mouse and
    // copied.
    version->setTextInteractionFlags(Qt::TextSelectableByMouse);
    PaneStyle::setTextColor(version, PaneStyle::secondaryTextColor(version->palette()));
    column->addWidget(version, 0, Qt::AlignHCenter);

    QLabel *notice = plainLabel(AboutPaneModel::ownershipNotice(), identity);
    FormSection::styleAsCaption(notice);
    notice->setAlignment(Qt::AlignHCenter);
    column->addWidget(notice, 0, Qt::AlignHCenter);

    section->addRow(identity);
}

void AboutTabPane::buildStartup()
{
    FormSection *section = addSection(AboutPaneModel::startupHeader());
    auto *toggle = new QCheckBox(section);
    toggle->setObjectName(u"launchAtLoginToggle"_s);
    section->addRow(AboutPaneModel::launchAtLoginTitle(), toggle);
    // Slots run in the order they were connected, so the binding has to come before the connection
    // below. Swapped, the model would be told of the change while the old value is still stored. A
    // check state set during the binding also finds no connection yet and does not reach the
    // model.
    PrefBind::checkBox(toggle, SettingsKeys::fennerwhiskLaunchAtLogin());
    // After the binding has stored the new value.
    connect(toggle, &QCheckBox::toggled, this, [this] { m_model.launchAtLoginChanged(); });

    m_warningRow = new QWidget(section);
    m_warningRow->setObjectName(u"loginItemWarning"_s);
    auto *row = new QHBoxLayout(m_warningRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new SettingsGlyph(u"exclamationmark.triangle.fill"_s, warningYellow, 14, m_warningRow), 0,
                   Qt::AlignVCenter);
    QLabel *text = plainLabel(AboutPaneModel::loginItemWarning(), m_warningRow);
    text->setWordWrap(true);
    FormSection::styleAsCaption(text);
    // The stretch gives the wrapped text all the width that the glyph and the button leave over.
    row->addWidget(text, 1);
    auto *open = new QPushButton(AboutPaneModel::openLoginItemsTitle(), m_warningRow);
    open->setObjectName(u"openLoginItemsButton"_s);
    QFont caption = open->font();
    caption.setPixelSize(PaneStyle::captionPixelSize);
    open->setFont(caption);
    connect(open, &QPushButton::clicked, this, [this] { m_model.openLoginItems(); });
    row->addWidget(open);
    section->addRow(m_warningRow);
    // The row is the context of the connection, which therefore ends with the row, and the lambda
    // cannot run on a deleted one.
    connect(&m_model, &AboutPaneModel::loginItemBlockedChanged, m_warningRow,
            [section, row = m_warningRow](bool blocked) { setAboutRowVisible(section, row, blocked); });

    section->setCaption(AboutPaneModel::startupFooter());
    // Shown now: ask once, without syncing.
    m_model.refreshLoginItemBlocked();
    // Set directly as well, so that the row starts in the right state whether or not the refresh
    // sent the signal.
    setAboutRowVisible(section, m_warningRow, m_model.loginItemBlocked());
}

void AboutTabPane::buildReset()
{
    FormSection *section = addSection(AboutPaneModel::resetHeader());

    auto *button = new QPushButton(AboutPaneModel::resetButtonTitle(), section);
    button->setObjectName(u"resetButton"_s);
    QPalette palette = button->palette(); // destructive
    palette.setColor(QPalette::ButtonText, PaneStyle::errorColor());
    button->setPalette(palette);
    auto *buttonRow = new QWidget(section);
    auto *buttonLayout = new QHBoxLayout(buttonRow);
    buttonLayout->setContentsMargins(0, 0, 0, 0);
    buttonLayout->setSpacing(6);
    buttonLayout->addWidget(new SettingsGlyph(u"arrow.counterclockwise"_s, PaneStyle::errorColor(), 14, buttonRow), 0,
                            Qt::AlignVCenter);
    buttonLayout->addWidget(button);
    // Takes up the spare width, so that the glyph and the button stay together at the left.
    buttonLayout->addStretch(1);
    section->addRow(buttonRow);
    // The click only passes the request on. The dialog opens when confirmingResetChanged arrives
    // with true, and showConfirmation is its one way in.
    connect(button, &QPushButton::clicked, this, [this] { m_model.requestReset(); });

    m_resetDone = new QWidget(section);
    m_resetDone->setObjectName(u"resetDoneLabel"_s);
    auto *doneLayout = new QHBoxLayout(m_resetDone);
    doneLayout->setContentsMargins(0, 0, 0, 0);
    doneLayout->setSpacing(6);
    doneLayout->addWidget(new SettingsGlyph(u"checkmark.circle.fill"_s, doneGreen, 12, m_resetDone), 0,
                          Qt::AlignVCenter);
    QLabel *done = plainLabel(AboutPaneModel::resetDoneText(), m_resetDone);
    FormSection::styleAsCaption(done);
    PaneStyle::setTextColor(done, doneGreen);
    doneLayout->addWidget(done);
    doneLayout->addStretch(1);
    section->addRow(m_resetDone);
    // Hidden from the start; after that didResetChanged alone decides whether the row shows.
    setAboutRowVisible(section, m_resetDone, false);
    connect(&m_model, &AboutPaneModel::didResetChanged, m_resetDone,
            [section, row = m_resetDone](bool shown) { setAboutRowVisible(section, row, shown); });

    section->setCaption(AboutPaneModel::resetFooter());
}

void AboutTabPane::showConfirmation(bool confirming)
{
    if (!confirming) {
        // The model may report the end of the confirmation from within the dialog's own finished
        // signal. The dialog is hidden by then, and the visibility check keeps it from being
        // closed a second time.
        if (m_confirmation && m_confirmation->isVisible())
            m_confirmation->close();
        return;
    }
    // A second request while a dialog exists keeps that one and does not stack another on top.
    if (m_confirmation)
        return;
    auto *box = new QMessageBox(this);
    m_confirmation = box;
    box->setObjectName(u"resetConfirmation"_s);
    // The box is made anew for a request and deletes itself on closing, so nothing from an earlier
    // answer carries over.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(AboutPaneModel::confirmTitle());
    box->setTextFormat(Qt::PlainText);
    box->setText(AboutPaneModel::confirmTitle());
    box->setInformativeText(AboutPaneModel::confirmMessage());
    QPushButton *reset = box->addButton(AboutPaneModel::confirmResetTitle(), QMessageBox::DestructiveRole);
    reset->setObjectName(u"confirmResetButton"_s);
    QPushButton *cancel = box->addButton(AboutPaneModel::cancelTitle(), QMessageBox::RejectRole);
    cancel->setObjectName(u"cancelResetButton"_s);
    // Both Enter on the freshly opened dialog and Escape lead to Cancel, so the reset happens only
    // when its own button is chosen.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    // Any way the dialog goes (a button, Escape, its close button) ends the confirmation.
    connect(box, &QMessageBox::finished, this, [this, box, reset] {
        // Only the reset button confirms; every other end counts as a cancel. That includes a
        // close started by showConfirmation(false), so cancelReset can also be called after the
        // model has ended the confirmation itself.
        if (box->clickedButton() == reset)
            m_model.confirmReset();
        else
            m_model.cancelReset();
    });
    // Returns at once and blocks only the parent window, so the answer arrives through finished.
    // This is why the box lives on the heap and not in this function's scope.
    box->open();
}
