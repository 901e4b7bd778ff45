/*
 * Lays out the typeface picker and the news size row in one form section and binds them to their
 * settings. PrefBind connects the widgets to the stored values, so the pane itself has no slots
 * for saving. The slider and the read-out both pass the stored size through
 * NewsFontSize::inEffect, which keeps the two in agreement.
 */
#include "ui/settings/text/text_pane.h"

#include "core/models/settings_keys.h"
#include "ui/settings/kit/form_section.h"
#include "ui/strips/news_font_size.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QSlider>

using namespace Qt::StringLiterals;

namespace {

QLabel *sizeMark(int pixelSize, QWidget *parent)
{
    auto *mark = new QLabel(u"A"_s, parent);
    QFont font;
    // Just the size is set, so the mark still takes its typeface from its parent.
    font.setPixelSize(pixelSize);
    mark->setFont(font);
    mark->setAccessibleName(QString());
    return mark;
}

} // namespace

TextPane::TextPane(QWidget *parent)
    : PaneScaffold(parent), m_picker(new QComboBox), m_slider(new QSlider(Qt::Horizontal)), m_value(new QLabel)
{
    setObjectName(u"textPane"_s);
    FormSection *section = addSection(TextPaneModel::header());

    m_picker->setObjectName(u"typefacePicker"_s);
    // Each item carries the typeface's stored number as data beside the visible text.
    for (const TextPaneModel::FontRow &row : TextPaneModel::fontRows())
        m_picker->addItem(row.text, QVariant::fromValue(row.rawValue));
    m_picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    section->addRow(TextPaneModel::typefaceTitle(), m_picker);
    PrefBind::comboBox(m_picker, SettingsKeys::fennerwhiskFontFamily());

    // News: title, space, small A, slider, large A, the size read-out.
    QBoxLayout *row = section->addRowLayout();
    QWidget *rowWidget = row->parentWidget();
    row->addWidget(new QLabel(TextPaneModel::newsTitle(), rowWidget));
    row->addStretch(1);
    row->addWidget(sizeMark(9, rowWidget), 0, Qt::AlignVCenter);
    // The slider was made without a parent; it joins the row's widget here.
    m_slider->setParent(rowWidget);
    m_slider->setObjectName(u"newsSizeSlider"_s);
    m_slider->setAccessibleName(TextPaneModel::newsTitle());
    m_slider->setFixedWidth(160);
    row->addWidget(m_slider);
    row->addWidget(sizeMark(17, rowWidget), 0, Qt::AlignVCenter);
    m_value->setParent(rowWidget);
    m_value->setObjectName(u"newsSizeValue"_s);
    m_value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The minimum width and right alignment keep the slider still while the text changes between,
    // say, "8 pt" and "26 pt".
    m_value->setMinimumWidth(40);
    // Monospaced digits, at the pane's size.
    QFont digits;
    // No size is set on this font, so the label inherits the pane's.
    digits.setFamilies({QFontDatabase::systemFont(QFontDatabase::FixedFont).family()});
    digits.setStyleHint(QFont::TypeWriter);
    m_value->setFont(digits);
    row->addWidget(m_value);
    // Both show the size the strip draws at, whatever the settings file holds.
    PrefBind::slider(m_slider, SettingsKeys::fennerwhiskNewsFontSize(), TextPaneModel::newsSizeScale,
                     NewsFontSize::inEffect);
    PrefBind::follow<double>(m_value, SettingsKeys::fennerwhiskNewsFontSize(), [label = m_value](const double &size) {
        label->setText(TextPaneModel::sizeText(NewsFontSize::inEffect(size)));
    });

    section->setCaption(TextPaneModel::footer());
}
