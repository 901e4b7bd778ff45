#pragma once

#include "ui/settings/welcome/welcome_model.h"

#include <QWidget>

#include <functional>

class QPushButton;

// The content of the first-run welcome window: a greeting, where the data comes from, how to
// reach Settings, the agreement and usage-count notices, and one "Get started" button (also
// Return or Enter anywhere in the window) that marks the welcome as seen and then calls
// `onDismiss`. 580 wide; its height follows the content.
//
// Object names: "welcomeTitle", "welcomeTagline", "marketDataBox", "welcomeTip",
// "welcomeLegal", "welcomeUsageNotice", "getStartedButton" (accessible name "Get started").
class WelcomeSheet : public QWidget
{
    Q_OBJECT

public:
    explicit WelcomeSheet(std::function<void()> onDismiss, QWidget *parent = nullptr);

    QPushButton *getStartedButton() const { return m_button; }

    static constexpr int sheetWidth = 580;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void getStarted();

    WelcomeModel m_model;
    std::function<void()> m_onDismiss;
    QPushButton *m_button;
};
