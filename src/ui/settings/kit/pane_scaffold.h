#pragma once

#include <QScrollArea>

class FormSection;
class QVBoxLayout;

// The frame every settings pane is built in: a vertically scrolling column with the panes'
// margins and section spacing, sections stacked from the top. A pane derives from it (or holds
// one as its only child) and adds its sections:
//
//     auto *section = addSection(u"Typeface & size"_s);
//     section->addRow(u"Typeface"_s, picker);
//     section->setCaption(footer);
class PaneScaffold : public QScrollArea
{
    Q_OBJECT

public:
    explicit PaneScaffold(QWidget *parent = nullptr);

    FormSection *addSection(const QString &header = {});
    void addSection(FormSection *section);
    // Any other widget between sections, full width.
    void addWidget(QWidget *widget);
    QWidget *column() const { return m_column; }
    QVBoxLayout *columnLayout() const { return m_layout; }

private:
    QWidget *m_column;
    QVBoxLayout *m_layout;
};
