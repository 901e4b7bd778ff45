/*
 * Builds the notch settings pane out of kit sections and keeps it in step with the stored
 * settings. Most controls show their key through a PrefBind binding, and an edit goes back either
 * through that binding or through m_model. Readings that also depend on the screens (calibration,
 * panel height, island width) are redrawn together by one remeasure function, run at the end of
 * construction, on changes of the observed keys and on screen changes. The build functions must
 * come first, since that function uses widgets they create.
 */
#include "ui/settings/layout/notch_pane.h"

#include "core/models/settings_keys.h"
#include "ui/menubar/symbol_icon.h"
#include "ui/settings/kit/form_section.h"
#include "ui/settings/kit/pane_style.h"
#include "ui/settings/kit/pref_binding.h"
#include "ui/settings/kit/segmented_control.h"
#include "ui/settings/layout/nudge_pad.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QComboBox>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QToolButton>

#include <functional>

using namespace Qt::StringLiterals;
using namespace SettingsKeys;
using LayoutOperations::CalibAxis;

namespace {

// Shows or hides a row of a section with the separator drawn above it.
void setRowVisible(FormSection *section, QWidget *row, bool visible)
{
    row->setVisible(visible);
    // indexOf() gives -1 for a row that is not in the section and 0 for its first item; neither
    // has an item above to switch.
    const int index = section->content()->indexOf(row);
    if (index > 0) {
        // widget() is null when the item above is a layout or a spacer, which is then left as it
        // is.
        if (QWidget *separator = section->content()->itemAt(index - 1)->widget())
            separator->setVisible(visible);
    }
}

QWidget *rowWidget(QBoxLayout *layout)
{
    return layout->parentWidget();
}

QLabel *captionLabel(const QString &objectName, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    FormSection::styleAsCaption(label);
    return label;
}

QFont monospacedDigits()
{
    QFont digits;
    // Only the family and style hint are set, so size and weight still come from the parent
    // widget.
    digits.setFamilies({QFontDatabase::systemFont(QFontDatabase::FixedFont).family()});
    digits.setStyleHint(QFont::TypeWriter);
    return digits;
}

// One width block: its title, the slider between its end labels, and the "Currently" caption.
// Both show shown(stored value) when `shown` is given, else the stored value.
QWidget *widthBlock(const QString &title, const QString &sliderName, const QString &sliderLabel,
                    const QString &minimumText, const Prefs::Key<double> &key, const SliderScale &scale,
                    const QString &captionName, QString (*caption)(double),
                    const std::function<double(double)> &shown = {})
{
    auto *block = new QWidget;
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, PaneStyle::rowPadding, 0, PaneStyle::rowPadding);
    column->setSpacing(4);
    auto *heading = new QLabel(title, block);
    QFont headline = heading->font();
    headline.setBold(true);
    heading->setFont(headline);
    column->addWidget(heading);

    auto *line = new QHBoxLayout;
    auto *minimum = new QLabel(minimumText, block);
    auto *slider = new QSlider(Qt::Horizontal, block);
    slider->setObjectName(sliderName);
    slider->setAccessibleName(sliderLabel);
    // The right end label is fixed, so the scale passed in has to end at 1.0, just as minimumText
    // has to match its minimum: "20%" goes with 0.2.
    auto *maximum = new QLabel(u"100%"_s, block);
    line->addWidget(minimum);
    line->addWidget(slider, 1);
    line->addWidget(maximum);
    column->addLayout(line);
    // The slider and the caption below get a binding each. While the user drags, the slider's
    // binding skips its own refresh, but the caption's is not the one writing, so its text is
    // renewed on each change of the key.
    PrefBind::slider(slider, key, scale, shown);

    QLabel *currently = captionLabel(captionName, block);
    column->addWidget(currently);
    PrefBind::follow<double>(currently, key, [currently, caption, shown](const double &factor) {
        currently->setText(caption(shown ? shown(factor) : factor));
    });
    return block;
}

// Returns the picker unbound: buildPanel() routes one of them through the model and ties the other
// straight to its key.
SegmentedControl *timeframePicker(const QString &objectName, const QString &accessibleName, const QStringList &frames,
                                  int width, QWidget *parent)
{
    auto *picker = new SegmentedControl(parent);
    picker->setObjectName(objectName);
    picker->setAccessibleName(accessibleName);
    // Text and data are the same string, so a stored timeframe can be looked up with findData().
    for (const QString &frame : frames)
        picker->addSegment(frame, frame);
    picker->setFixedWidth(width);
    return picker;
}

// A stepper row: its label (which shows the value), then − and + buttons that move the value
// by `step` within minimum…maximum and store it at once.
template<class T>
QWidget *addStepper(FormSection *section, const QString &name, const Prefs::Key<T> &key,
                    std::function<QString(const T &)> text, double minimum, double maximum, double step)
{
    QBoxLayout *row = section->addRowLayout();
    QWidget *widget = rowWidget(row);
    auto *label = new QLabel(widget);
    label->setObjectName(name);
    row->addWidget(label);
    row->addStretch(1);
    const QColor glyph = widget->palette().color(QPalette::ButtonText);
    // This lambda is called only within addStepper(), so it may capture by reference; the click
    // handler inside it outlives the call and copies what it needs.
    auto makeButton = [&](const QString &suffix, const QString &symbol, double delta) {
        auto *button = new QToolButton(widget);
        button->setObjectName(name + suffix);
        button->setIcon(SymbolIcon::icon(symbol, glyph, 12));
        button->setIconSize(QSize(12, 12));
        button->setFixedSize(28, 24);
        button->setAutoRaise(false);
        QObject::connect(button, &QToolButton::clicked, button, [key, minimum, maximum, delta] {
            // Reads the stored value at each click instead of remembering one, so a change made
            // elsewhere is the starting point of the next step.
            const double next = LayoutOperations::stepped(double(Prefs::value(key)), delta, minimum, maximum);
            if constexpr (std::is_integral_v<T>)
                Prefs::setValue(key, T(LayoutOperations::wholeNumber(next)));
            else
                Prefs::setValue(key, T(next));
        });
        row->addWidget(button);
        return button;
    };
    // Both buttons have to exist before follow(), because its show function runs immediately and
    // enables or disables them.
    QToolButton *down = makeButton(u"Down"_s, u"minus"_s, -step);
    QToolButton *up = makeButton(u"Up"_s, u"plus"_s, step);
    row->setSpacing(4);
    // Bound to the label, so one refresh updates the text, both accessible names and both buttons'
    // state. The clicks write with Prefs::setValue(), not through this binding, so its refresh is
    // not held back.
    PrefBind::follow<T>(label, key, [label, down, up, text, minimum, maximum](const T &value) {
        label->setText(text(value));
        down->setAccessibleName(text(value) + u", decrease"_s);
        up->setAccessibleName(text(value) + u", increase"_s);
        // At or past an end the button pointing outward is disabled: for 1 to 8, a stored 8 leaves
        // only minus enabled, and so does a stored 12.
        down->setEnabled(!(double(value) <= minimum));
        up->setEnabled(!(double(value) >= maximum));
    });
    return widget;
}

QLabel *readoutLabel(const QString &objectName, QWidget *parent, bool caption)
{
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    // Points get the caption style, pixels fixed-width digits, so that the number does not shift
    // as it changes.
    if (caption)
        FormSection::styleAsCaption(label);
    else
        label->setFont(monospacedDigits());
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

} // namespace

NotchPane::NotchPane(QWidget *parent) : NotchPane(NotchPaneModel::systemScreens(), parent)
{ }

NotchPane::NotchPane(NotchPaneModel::ScreenSource screens, QWidget *parent)
    : PaneScaffold(parent), m_model(std::move(screens))
{
    setObjectName(u"notchPane"_s);
    // The call order is the order of the sections on the pane, top to bottom.
    buildWidth();
    buildSides();
    buildFullscreen();
    buildPanel();
    buildTicker();
    buildCalibration();

    // The calibration and the panel's room follow the calibration, the simulated island and
    // the screens themselves.
    auto remeasure = [this] {
        showCalibration();
        showPanelHeight();
        // The island's default width follows the screen and its simulated island.
        for (PrefBinding *binding : m_islandWidth->findChildren<PrefBinding *>())
            binding->refresh();
    };
    // Holding the observation in a member lets the destructor end it before the model goes.
    m_observation =
        Prefs::observe({&fennerwhiskCalibByDisplay(), &fennerwhiskFullNotchEnabled(), &fennerwhiskFullNotchOnNotched(),
                        &fennerwhiskSimulatedIslandHeight(), &fennerwhiskExpandedHeight()},
                       {}, remeasure);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, remeasure);
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, remeasure);
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, remeasure);
    // Fills the calibration labels and sets the panel slider's range for the first time; the build
    // functions leave both open.
    remeasure();
}

NotchPane::~NotchPane()
{
    // Nothing reaches the model once it starts going; the model then switches the guide off.
    m_observation.reset();
    // Child widgets are deleted by the QWidget base destructor, after m_model is gone. A signal
    // the pad sent then would still run the lambdas connected in buildCalibration(), which use the
    // model.
    if (m_pad)
        m_pad->disconnect(this);
}

void NotchPane::buildWidth()
{
    FormSection *section = addSection(NotchPaneModel::widthHeader());
    auto *layout = new SegmentedControl;
    layout->setObjectName(u"widthLayout"_s);
    layout->addSegment(NotchPaneModel::symmetricText(), false);
    layout->addSegment(NotchPaneModel::asymmetricText(), true);
    section->addRow(NotchPaneModel::widthLayoutTitle(), layout);

    // Until the user chooses a width, the island follows the screen: show what it shows.
    QWidget *island =
        widthBlock(NotchPaneModel::islandWidthTitle(), u"islandWidthSlider"_s, NotchPaneModel::islandWidthTitle(),
                   u"20%"_s, fennerwhiskIslandFactor(), SliderScale{0.2, 1.0, 0.001}, u"islandWidthCaption"_s,
                   &NotchPaneModel::islandCaption, [this](double) { return m_model.islandFactor(); });
    // Each side runs from 5% to 100% in 950 ticks; tick 450 stands for 0.5.
    QWidget *left = widthBlock(NotchPaneModel::leftSideTitle(), u"leftWidthSlider"_s, NotchPaneModel::leftWidthLabel(),
                               u"5%"_s, fennerwhiskIslandFactorLeft(), SliderScale{0.05, 1.0, 0.001},
                               u"leftWidthCaption"_s, &NotchPaneModel::leftCaption);
    QWidget *right = widthBlock(NotchPaneModel::rightSideTitle(), u"rightWidthSlider"_s,
                                NotchPaneModel::rightWidthLabel(), u"5%"_s, fennerwhiskIslandFactorRight(),
                                SliderScale{0.05, 1.0, 0.001}, u"rightWidthCaption"_s, &NotchPaneModel::rightCaption);
    // Kept so that remeasure can find the bindings in this block: the shown island width comes
    // from m_model.islandFactor(), which can change while the key does not.
    m_islandWidth = island;
    section->addRow(island);
    section->addRow(left);
    section->addRow(right);

    // Comes after the rows are added, because the first show runs inside follow() and
    // setRowVisible() looks each row up in the section.
    auto *binding = PrefBind::follow<bool>(layout, fennerwhiskWidthAsymmetric(), [=](const bool &asymmetric) {
        layout->setCurrentIndex(asymmetric ? 1 : 0);
        setRowVisible(section, island, !asymmetric);
        setRowVisible(section, left, asymmetric);
        setRowVisible(section, right, asymmetric);
        section->setCaption(NotchPaneModel::widthFooter(asymmetric));
    });
    // The click goes to the model and not to binding->write(), which would hold back the binding's
    // refresh; here the show function has to run to swap the rows and the caption.
    connect(layout, &SegmentedControl::activated, binding,
            [this, layout](int index) { m_model.setWidthAsymmetric(layout->data(index).toBool()); });
}

void NotchPane::buildSides()
{
    FormSection *section = addSection(NotchPaneModel::sidesHeader());
    for (const bool left : {true, false}) {
        auto *picker = new QComboBox;
        picker->setObjectName(left ? u"leftSidePicker"_s : u"rightSidePicker"_s);
        for (const auto &choice : NotchPaneModel::sideChoices())
            picker->addItem(choice.text, QVariant::fromValue(choice.mode));
        picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        section->addRow(left ? NotchPaneModel::leftSideTitle() : NotchPaneModel::rightSideTitle(), picker);
        // A stored mode missing from the choices makes findData() return -1, which clears the
        // box's selection.
        auto *binding = PrefBind::follow<SideMode>(
            picker, left ? fennerwhiskSideAMode() : fennerwhiskSideBMode(),
            [picker](const SideMode &mode) { picker->setCurrentIndex(picker->findData(QVariant::fromValue(mode))); });
        // activated fires for a user's choice only, so the setCurrentIndex() above stores nothing.
        connect(picker, &QComboBox::activated, binding, [this, picker, left](int index) {
            m_model.setSideMode(left, picker->itemData(index).value<SideMode>());
        });
    }
    section->setCaption(NotchPaneModel::sidesFooter());
}

void NotchPane::buildFullscreen()
{
    FormSection *section = addSection(NotchPaneModel::fullscreenHeader());
    auto *choices = new QWidget;
    choices->setAccessibleName(NotchPaneModel::fullscreenTitle());
    auto *column = new QVBoxLayout(choices);
    column->setContentsMargins(0, PaneStyle::rowPadding, 0, PaneStyle::rowPadding);
    auto *group = new QButtonGroup(choices);
    QList<QRadioButton *> radios;
    for (const auto &choice : NotchPaneModel::fullscreenChoices()) {
        auto *radio = new QRadioButton(choice.text, choices);
        radio->setObjectName(u"fullscreen-"_s + Prefs::rawValue(choice.behavior));
        // The enum's number serves as the button id; the show function compares against it and the
        // click handler casts it back.
        group->addButton(radio, int(choice.behavior));
        column->addWidget(radio);
        radios << radio;
    }
    section->addRow(choices);
    auto *binding =
        PrefBind::follow<FullscreenBehavior>(choices, fennerwhiskFullscreenBehavior(), [group](const auto &behavior) {
            // A stored value that names no entry selects none.
            group->setExclusive(false);
            for (QAbstractButton *button : group->buttons())
                button->setChecked(group->id(button) == int(behavior));
            // Back on before the user can click, so that choosing one button unchecks the others.
            group->setExclusive(true);
        });
    // idClicked comes from clicks, not from setChecked(). The clicked button already shows the
    // choice, so write() can do without a refresh.
    connect(group, &QButtonGroup::idClicked, binding,
            [binding](int id) { binding->write(static_cast<FullscreenBehavior>(id)); });
    section->setCaption(NotchPaneModel::fullscreenFooter());
}

void NotchPane::buildPanel()
{
    FormSection *section = addSection(NotchPaneModel::panelHeader());
    addStepper<qint64>(section, u"chartsPerView"_s, fennerwhiskChartsPerView(), &NotchPaneModel::chartsVisibleText, 1,
                       8, 1);

    {
        QBoxLayout *row = section->addRowLayout();
        row->addWidget(new QLabel(NotchPaneModel::candleTimeframeTitle(), rowWidget(row)));
        row->addStretch(1);
        SegmentedControl *picker = timeframePicker(u"candleTimeframe"_s, NotchPaneModel::candleTimeframeTitle(),
                                                   NotchPaneModel::candleTimeframes(), 200, rowWidget(row));
        row->addWidget(picker);
        auto *binding = PrefBind::follow<QString>(picker, fennerwhiskCandleTimeframe(), [picker](const QString &tf) {
            picker->setCurrentIndex(picker->findData(tf));
        });
        connect(picker, &SegmentedControl::activated, binding,
                [this, picker](int index) { m_model.setCandleTimeframe(picker->data(index).toString()); });
    }
    {
        QBoxLayout *row = section->addRowLayout();
        auto *label = new QLabel(rowWidget(row));
        row->addWidget(label);
        row->addStretch(1);
        auto *slider = new QSlider(Qt::Horizontal, rowWidget(row));
        slider->setObjectName(u"newsRowsSlider"_s);
        slider->setAccessibleName(u"News rows"_s);
        slider->setFixedWidth(200);
        row->addWidget(slider);
        // Ticks 0 to 97 stand for 3 to 100 rows, so tick 7 writes 10. A stored 2 shows at tick 0
        // but stays 2 until the slider moves.
        PrefBind::slider(slider, fennerwhiskNewsListCount(), SliderScale{3, 100, 1});
        // A second binding on the same key, since the slider's binding does not refresh during its
        // own writes and the label still has to follow.
        PrefBind::follow<qint64>(label, fennerwhiskNewsListCount(),
                                 [label](const qint64 &rows) { label->setText(NotchPaneModel::newsRowsText(rows)); });
    }
    {
        QBoxLayout *row = section->addRowLayout();
        row->addWidget(new QLabel(NotchPaneModel::chartsOpenAtTitle(), rowWidget(row)));
        row->addStretch(1);
        SegmentedControl *picker = timeframePicker(u"chartsOpenAt"_s, NotchPaneModel::chartsOpenAtTitle(),
                                                   NotchPaneModel::chartTimeframes(), 260, rowWidget(row));
        row->addWidget(picker);
        PrefBind::segmented<QString>(picker, fennerwhiskChartDefaultTimeframe());
    }
    {
        QBoxLayout *row = section->addRowLayout();
        m_panelHeightLabel = new QLabel(rowWidget(row));
        m_panelHeightLabel->setObjectName(u"panelHeightLabel"_s);
        row->addWidget(m_panelHeightLabel);
        row->addStretch(1);
        m_panelHeight = new QSlider(Qt::Horizontal, rowWidget(row));
        m_panelHeight->setObjectName(u"panelHeightSlider"_s);
        m_panelHeight->setAccessibleName(u"Panel height"_s);
        m_panelHeight->setFixedWidth(200);
        m_panelHeight->setSingleStep(1);
        m_panelHeight->setPageStep(1);
        row->addWidget(m_panelHeight);
        // PrefBind::slider() fixes its scale when it binds, but the upper end here can change. The
        // scale is therefore rebuilt on each move from m_panelHeightMax, which must be the value
        // the current range was set from.
        connect(m_panelHeight, &QSlider::valueChanged, this, [this](int tick) {
            const SliderScale scale{LayoutOperations::panelHeightMinimum, m_panelHeightMax,
                                    LayoutOperations::panelHeightStep};
            LayoutOperations::setExpandedHeight(scale.value(tick));
        });
    }
    section->setCaption(NotchPaneModel::panelFooter());
}

void NotchPane::showPanelHeight()
{
    m_panelHeightMax = m_model.panelHeightSliderMax();
    const SliderScale scale{LayoutOperations::panelHeightMinimum, m_panelHeightMax, LayoutOperations::panelHeightStep};
    const qint64 height = Prefs::value(fennerwhiskExpandedHeight());
    // setRange() can pull the slider's value to a new end and emit valueChanged; unblocked, a mere
    // screen change would overwrite the user's height.
    const QSignalBlocker blocker(m_panelHeight);
    m_panelHeight->setRange(0, scale.tickCount());
    m_panelHeight->setValue(scale.tick(double(height)));
    // Shows the stored height even when it lies above the current maximum, where the slider stops
    // at its end.
    m_panelHeightLabel->setText(NotchPaneModel::panelHeightText(height));
}

void NotchPane::buildTicker()
{
    FormSection *section = addSection(NotchPaneModel::tickerHeader());
    auto *mode = new SegmentedControl;
    mode->setObjectName(u"tickerDisplayMode"_s);
    mode->addSegment(NotchPaneModel::pagedText(), QVariant::fromValue(TickerDisplayMode::Paged));
    mode->addSegment(NotchPaneModel::marqueeText(), QVariant::fromValue(TickerDisplayMode::Marquee));
    section->addRow(NotchPaneModel::tickerHeader(), mode);
    // A click on a mode is written by this binding; the one on perPage below sees the change and
    // shows or hides the rows.
    PrefBind::segmented<TickerDisplayMode>(mode, fennerwhiskTickerDisplayMode());

    QWidget *perPage = addStepper<qint64>(section, u"slotsPerPage"_s, fennerwhiskCompactTickerCount(),
                                          &NotchPaneModel::slotsPerPageText, 1, 6, 1);
    QWidget *rotation = addStepper<double>(section, u"pageRotation"_s, fennerwhiskPageInterval(),
                                           &NotchPaneModel::pageRotationText, 2, 60, 1);
    // A single binding, owned by perPage, controls both rows. They are visible only for Paged; any
    // other stored value hides them together with their separators.
    PrefBind::follow<TickerDisplayMode>(perPage, fennerwhiskTickerDisplayMode(), [=](const TickerDisplayMode &value) {
        setRowVisible(section, perPage, value == TickerDisplayMode::Paged);
        setRowVisible(section, rotation, value == TickerDisplayMode::Paged);
    });
    section->setCaption(NotchPaneModel::tickerFooter());
}

void NotchPane::buildCalibration()
{
    FormSection *section = addSection(NotchPaneModel::calibrationHeader());
    {
        QBoxLayout *row = section->addRowLayout();
        QWidget *widget = rowWidget(row);
        auto *icon = new QLabel(widget);
        icon->setPixmap(SymbolIcon::icon(u"display"_s, widget->palette().color(QPalette::WindowText), 14)
                            .pixmap(14, 14, QIcon::Normal));
        row->addWidget(icon);
        m_displayName = new QLabel(widget);
        m_displayName->setObjectName(u"displayName"_s);
        m_displayName->setFont(PaneStyle::captionFont());
        row->addWidget(m_displayName);
        row->addStretch(1);
        m_scale = captionLabel(u"pixelScale"_s, widget);
        row->addWidget(m_scale);
    }

    m_pad = new NudgePad;
    section->addRow(m_pad);
    // The pad only reports focus and nudges; the model acts on them, and the readouts change when
    // an observed key does.
    connect(m_pad, &NudgePad::focusChanged, this, [this](bool focused) { m_model.setPadFocused(focused); });
    connect(m_pad, &NudgePad::nudged, this, [this](CalibAxis axis, qint64 delta) { m_model.bump(axis, delta); });

    // Builds one row of title, pixels and points. Only the vertical row asks for its layout back,
    // because the move buttons are appended to it.
    auto readoutRow = [section](const QString &title, const QString &name, QBoxLayout **layout) {
        QBoxLayout *row = section->addRowLayout();
        QWidget *widget = rowWidget(row);
        row->addWidget(new QLabel(title, widget));
        row->addStretch(1);
        Readout readout{readoutLabel(name + u"Px"_s, widget, false), readoutLabel(name + u"Pt"_s, widget, true)};
        row->addWidget(readout.px);
        // The layout already puts its own spacing between the two labels, so only the difference
        // is added: with a spacing of 4 that is 2, for a gap of 6.
        row->addSpacing(6 - row->spacing());
        row->addWidget(readout.pt);
        if (layout)
            *layout = row;
        return readout;
    };
    m_height = readoutRow(NotchPaneModel::heightTitle(), u"height"_s, nullptr);
    m_horizontal = readoutRow(NotchPaneModel::horizontalTitle(), u"horizontal"_s, nullptr);
    QBoxLayout *vertical = nullptr;
    m_vertical = readoutRow(NotchPaneModel::verticalTitle(), u"vertical"_s, &vertical);
    // The vertical offset has no keys: only these two buttons move it, and they leave the pad's
    // focus alone.
    auto moveButton = [this, vertical](const QString &name, const QString &symbol, const QString &label, qint64 delta) {
        auto *button = new QPushButton(rowWidget(vertical));
        button->setObjectName(name);
        button->setAccessibleName(label);
        button->setToolTip(label);
        button->setIcon(SymbolIcon::icon(symbol, rowWidget(vertical)->palette().color(QPalette::ButtonText), 12));
        button->setIconSize(QSize(12, 12));
        button->setFixedSize(32, 24);
        // Tab focus only: a click moves the offset without taking the focus, while the Tab key
        // still reaches the button.
        button->setFocusPolicy(Qt::TabFocus);
        connect(button, &QPushButton::clicked, this, [this, delta] { m_model.bump(CalibAxis::OffsetY, delta); });
        vertical->addSpacing(6);
        vertical->addWidget(button);
    };
    // The vertical offset grows downward, so up is -1 and down is +1.
    moveButton(u"moveIslandUp"_s, u"minus"_s, u"Move island up"_s, -1);
    moveButton(u"moveIslandDown"_s, u"plus"_s, u"Move island down"_s, 1);

    auto *reset = new QPushButton(NotchPaneModel::resetText());
    reset->setObjectName(u"resetToAuto"_s);
    connect(reset, &QPushButton::clicked, this, [this] { m_model.resetToAuto(); });
    m_reset = reset;
    QBoxLayout *row = section->addRowLayout();
    reset->setParent(rowWidget(row));
    row->addWidget(reset);
    row->addStretch(1);

    section->setCaption(NotchPaneModel::calibrationFooter());
}

void NotchPane::showCalibration()
{
    const CalibData calib = m_model.calibration();
    m_displayName->setText(m_model.screenName());
    m_scale->setText(m_model.scaleText());
    // Both labels start from the same pixel count; the model turns it into the text for points.
    const auto show = [this](const Readout &readout, qint64 px) {
        readout.px->setText(NotchPaneModel::pxText(px));
        readout.pt->setText(m_model.ptText(px));
    };
    show(m_height, calib.heightPx);
    show(m_horizontal, calib.offsetXPx);
    show(m_vertical, calib.offsetYPx);
    // A default CalibData counts as the automatic state, so with nothing changed there is nothing
    // to reset and the button is off.
    m_reset->setEnabled(calib != CalibData{});
}
