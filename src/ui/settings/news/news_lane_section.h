#pragma once

#include "ui/settings/kit/form_section.h"
#include "ui/settings/news/news_lane_model.h"

#include <QPointer>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

// The editor of one news lane's channels, as one section of a settings form: the title with
// the count ("9/20"), one row per channel (name, address, show/hide, remove, the breaking
// box), the add area or the limit text, and the footer with the optional reset button. The
// rows follow the stored lists live; the add area's fields are never rebuilt, so their text
// and focus survive every change of the list.
//
// Object names: "laneCount"; per channel a "channelRow" (property "url") holding
// "channelName", "channelUrl", "hideButton" (property "glyph": "eye" or "eye.slash"),
// "removeButton" and "breakingBox"; "channelName" and "channelUrl" fields of the add area are
// "newName" and "newUrl", then "addButton", "addSpinner", "addError", "limitText" and
// "resetSources".
class NewsLaneSection : public FormSection
{
    Q_OBJECT

public:
    // The section owns its model.
    NewsLaneSection(std::unique_ptr<NewsLaneModel> model, const QString &title, bool offersReset,
                    const QString &footerText, QWidget *parent = nullptr);
    ~NewsLaneSection() override;

    NewsLaneModel &model() const { return *m_model; }
    void setTitle(const QString &title);

    QLineEdit *nameField() const { return m_name; }
    QLineEdit *urlField() const { return m_url; }
    QPushButton *addButton() const { return m_add; }
    QWidget *spinner() const { return m_spinner; }
    QLabel *errorLabel() const { return m_error; }
    QLabel *limitLabel() const { return m_limit; }
    QPushButton *resetButton() const { return m_reset; } // null when the lane offers none
    // The channel rows, in list order.
    QList<QWidget *> rows() const;

private:
    void rebuildRows();
    QWidget *channelRow(const NewsFeed &feed, int index, QWidget *parent);
    void showAddState();
    void showListState();

    std::unique_ptr<NewsLaneModel> m_model;
    QLabel *m_count;
    QWidget *m_rows;
    QWidget *m_rowsSeparator;
    QWidget *m_addArea;
    QLineEdit *m_name;
    QLineEdit *m_url;
    QPushButton *m_add;
    QWidget *m_spinner;
    QLabel *m_error;
    QLabel *m_limit;
    QPushButton *m_reset = nullptr;
    bool m_refocusUrl = false; // the address field had focus when a resolve began
    QPointer<QWidget> m_focusWhileResolving; // where that focus went meanwhile
};
