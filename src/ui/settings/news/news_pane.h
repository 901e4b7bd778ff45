#pragma once

#include "ui/settings/kit/pane_scaffold.h"
#include "ui/settings/news/news_lane_model.h"
#include "ui/settings/news/news_lane_section.h"
#include "ui/settings/news/news_pane_model.h"

#include <QPointer>

#include <optional>

class FormSection;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// The "News" tab: the number of strip headlines, the breaking keywords, the refresh interval,
// the first lane's channels and, while both sides of the notch show news, the second side's
// mirror switch and its own channels. Every control stores its setting at once; titles,
// sections and the warning follow the side modes and the mirror flag live.
//
// Object names: "stripCount" (the stepper's label) with "stripCountDown" and "stripCountUp";
// "keywordRow" rows (property "position") holding "keywordText" and "removeKeyword";
// "newKeyword", "addKeyword", "resetKeywords", "breakingWarning"; "refreshPicker";
// "firstLane"; "secondSide" with "mirrorsA"; "secondLane".
class NewsPane : public PaneScaffold
{
    Q_OBJECT

public:
    // The live pane; tests give fakes of the network and of the bridge file.
    explicit NewsPane(NewsLaneServices services = NewsLaneServices::live(),
                      NewsPaneModel::BridgeWriter writeBridge = NewsPaneModel::liveBridgeWriter(),
                      QWidget *parent = nullptr);
    ~NewsPane() override;

    NewsPaneModel &model() { return m_model; }
    NewsLaneSection *firstLane() const { return m_firstLane; }
    FormSection *secondSideSection() const { return m_secondSide; }
    NewsLaneSection *secondLane() const { return m_secondLane; } // null while it is not shown

private:
    void buildStrip();
    void buildKeywords();
    void buildRefresh();
    void buildLanes();
    void showStripCount();
    void showKeywords();
    void showSides();

    NewsLaneServices m_services;
    NewsPaneModel m_model;

    QLabel *m_stripCount = nullptr;
    QToolButton *m_stripDown = nullptr;
    QToolButton *m_stripUp = nullptr;

    FormSection *m_keywordSection = nullptr;
    QWidget *m_keywordRows = nullptr;
    std::optional<QStringList> m_shownKeywords; // the list the rows show
    QLineEdit *m_newKeyword = nullptr;
    QPushButton *m_addKeyword = nullptr;
    QWidget *m_resetKeywordsRow = nullptr;
    QLabel *m_warning = nullptr;

    QComboBox *m_refresh = nullptr;

    NewsLaneSection *m_firstLane = nullptr;
    FormSection *m_secondSide = nullptr;
    QCheckBox *m_mirror = nullptr;
    QWidget *m_secondLaneSlot = nullptr;
    QPointer<NewsLaneSection> m_secondLane;
};
