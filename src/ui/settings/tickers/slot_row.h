#pragma once

#include "core/models/watch_entry.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QToolButton;
class SlotPaletteSwatch;
class TickersPaneModel;

// One row of the slot list: drag handle, kind icon, name, subtitle, then the pin, colour,
// show/hide and remove buttons, and under a ticker row its holdings button. A row is made once
// per slot and shown again with setEntry() whenever the stored lists change, so an editor
// opened from it stays attached. Object names: "dragHandle", "slotName", "slotSubtitle",
// "pinButton", "colourButton", "hideButton", "removeButton", "holdingsButton",
// "holdingsCaption".
class SlotRow : public QWidget
{
    Q_OBJECT

public:
    // `key` names the row in the list for as long as its slot is there (the slot's id, made
    // unique among duplicates).
    SlotRow(TickersPaneModel &model, QString key, QWidget *parent = nullptr);

    // Shows the slot with its current hidden and pinned state.
    void setEntry(const WatchEntry &entry);
    const WatchEntry &entry() const { return m_entry; }
    const QString &key() const { return m_key; }

    QToolButton *pinButton() const { return m_pin; }
    SlotPaletteSwatch *colourButton() const { return m_colour; }
    QToolButton *hideButton() const { return m_hide; }
    QToolButton *removeButton() const { return m_remove; }
    QPushButton *holdingsButton() const { return m_holdings; }
    QWidget *dragHandle() const { return m_handle; }

    // What a dragged row carries: its key, under this type.
    static QString mimeType();

Q_SIGNALS:
    void holdingsRequested(SlotRow *row);
    void colourRequested(SlotRow *row);

private:
    TickersPaneModel &m_model;
    QString m_key;
    WatchEntry m_entry;
    QWidget *m_handle;
    QLabel *m_kindIcon;
    QLabel *m_name;
    QLabel *m_subtitle;
    QToolButton *m_pin;
    SlotPaletteSwatch *m_colour;
    QToolButton *m_hide;
    QToolButton *m_remove;
    QPushButton *m_holdings;
    QLabel *m_holdingsCaption;
};
