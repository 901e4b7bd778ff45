#pragma once

#include <QWidget>

class QVBoxLayout;
class SettingsTroubleReporter;

// The line above the settings panes that tells what no notification could: trouble with the
// settings file, after a warning triangle, one line each. Hidden while there is nothing to
// tell; follows the reporter while it lives.
class SettingsTroubleRow : public QWidget
{
    Q_OBJECT

public:
    explicit SettingsTroubleRow(SettingsTroubleReporter &reporter, QWidget *parent = nullptr);

    QStringList lines() const { return m_lines; }

private:
    void rebuild(const QStringList &lines);

    QVBoxLayout *m_column;
    QStringList m_lines;
};
