#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace Prefs {
class Observation;
}

// What the News pane shows and does, without widgets: the number of strip headlines, the
// refresh interval, the breaking keywords with the add-keyword field, the mirror flag of the
// second lane, and which sections show under which titles and footers. Settings are read
// afresh on every call; the only state of its own is the add-keyword field's text.
//
// The side modes are only read here (they are set in the Layout pane). The lanes' channel
// lists belong to their own lane models.
class NewsPaneModel : public QObject
{
    Q_OBJECT

public:
    // Rewrites the companion's config file; the live one writes the real file.
    using BridgeWriter = std::function<void()>;
    static BridgeWriter liveBridgeWriter();

    explicit NewsPaneModel(BridgeWriter writeBridge = liveBridgeWriter(), QObject *parent = nullptr);
    ~NewsPaneModel() override;

    // ---- news strip
    static constexpr qint64 minStripCount = 3;
    static constexpr qint64 maxStripCount = 40;
    qint64 stripCount() const;
    // "Items on the strip: 12"
    static QString stripCountText(qint64 count);
    bool canDecreaseStripCount() const;
    bool canIncreaseStripCount() const;
    // The stepper: moves the stored count by `delta`, kept within 3…40.
    void stepStripCount(qint64 delta);

    // ---- refresh rate
    struct RefreshOption
    {
        QString label;
        qint64 seconds;
    };
    static QList<RefreshOption> refreshOptions();
    qint64 refreshSeconds() const;
    // The option of the stored interval; nothing when it is none of them.
    std::optional<int> refreshIndex() const;
    void chooseRefreshOption(int index);

    // ---- breaking keywords
    QStringList keywords() const;
    // Removes the keyword at `position` when the list still reaches that far.
    void removeKeyword(int position);
    const QString &newKeyword() const { return m_newKeyword; }
    void setNewKeyword(const QString &text);
    bool canAddKeyword() const; // the trimmed field is not empty
    // Appends the trimmed field unless it is blank or already listed (ignoring case).
    void addKeyword();
    bool showsKeywordReset() const; // the list differs from the defaults
    void resetKeywords();

    // ---- the two sides
    bool anyBreakingSide() const; // a side shows breaking news only
    bool bothSidesShowNews() const;
    bool showsBreakingWarning() const { return !anyBreakingSide(); }
    bool mirrorsA() const;
    void setMirrorsA(bool mirrors);
    bool showsSecondSide() const { return bothSidesShowNews(); }
    bool showsLaneB() const { return bothSidesShowNews() && !mirrorsA(); }
    QString firstLaneTitle() const;
    QString secondSideFooter() const;

    // ---- texts
    static QString stripHeader();
    static QString stripFooter();
    static QString keywordsHeader();
    static QString removeKeywordHelp();
    static QString keywordPlaceholder();
    static QString addText(); // "Add"
    static QString resetKeywordsText();
    static QString keywordsFooter();
    static QString breakingWarning();
    static QString refreshHeader();
    static QString refreshTitle();
    static QString refreshFooter();
    static QString firstLaneFooter();
    static QString secondSideHeader();
    static QString mirrorText();
    static QString laneBTitle();
    static QString laneBFooter();

Q_SIGNALS:
    void stripCountChanged();
    void refreshChanged();
    void keywordsChanged(); // the stored list or the add field
    void sidesChanged(); // side modes or the mirror flag: titles, sections, the warning

private:
    BridgeWriter m_writeBridge;
    QString m_newKeyword;
    qint64 m_shownRefresh; // the interval last seen, to tell a real change
    QList<std::shared_ptr<Prefs::Observation>> m_observations;
};
