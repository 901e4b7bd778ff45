#pragma once

#include <QWidget>

class QBoxLayout;
class QFrame;
class QLabel;
class QVBoxLayout;

// One group of a settings pane: a header line, a rounded box holding the controls, one row
// under another, and a caption under the box in the small secondary style. The caption can be
// switched to the error style for a short failure line.
class FormSection : public QWidget
{
    Q_OBJECT

public:
    explicit FormSection(const QString &header = {}, QWidget *parent = nullptr);

    void setHeader(const QString &text); // an empty header hides the line
    QString header() const;
    void setCaption(const QString &text); // an empty caption hides the line
    QString caption() const;
    void setCaptionIsError(bool error); // red caption text
    bool captionIsError() const { return m_captionIsError; }

    // A full-width row.
    void addRow(QWidget *row);
    // A row with a title on the left and `control` at its right end; returns the row.
    QWidget *addRow(const QString &title, QWidget *control);
    // A row of several widgets laid out left to right (e.g. title, stretch, slider, value).
    QBoxLayout *addRowLayout();
    // A thin separator between rows is drawn automatically; this is the box's row column.
    QVBoxLayout *content() const { return m_rows; }

    QLabel *headerLabel() const { return m_header; }
    QLabel *captionLabel() const { return m_caption; }

    // The small secondary caption style, for explanatory lines inside a section too.
    static void styleAsCaption(QLabel *label, bool error = false);
    // A thin horizontal line in the separator colour, like those between a section's rows.
    static QFrame *separator(QWidget *parent);

private:
    void addSeparatorIfNeeded();

    QLabel *m_header;
    QWidget *m_box;
    QVBoxLayout *m_rows;
    QLabel *m_caption;
    bool m_captionIsError = false;
};
