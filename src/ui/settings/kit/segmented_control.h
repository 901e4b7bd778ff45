#pragma once

#include <QVariant>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QHBoxLayout;

// A row of joined, mutually exclusive buttons: the settings panes' segmented picker. At most
// one segment is selected; index -1 means none (e.g. a stored value that names no segment).
// Each segment button carries its text as accessible name and "segment-<index>" as object name.
class SegmentedControl : public QWidget
{
    Q_OBJECT

public:
    explicit SegmentedControl(QWidget *parent = nullptr);

    // Appends a segment; returns its index.
    int addSegment(const QString &text, const QVariant &data = {});
    int count() const;
    QString text(int index) const;
    QVariant data(int index) const;
    int findData(const QVariant &data) const; // -1 when no segment carries it

    int currentIndex() const { return m_current; }
    QVariant currentData() const { return data(m_current); }
    // Selects a segment; an index out of range selects none.
    void setCurrentIndex(int index);

    QAbstractButton *button(int index) const;

Q_SIGNALS:
    // After every change of the selection, by the user or by setCurrentIndex().
    void currentIndexChanged(int index);
    // When the user picks a segment (also the one already selected).
    void activated(int index);

private:
    QButtonGroup *m_group;
    QHBoxLayout *m_layout;
    QList<QVariant> m_data;
    int m_current = -1;
};
