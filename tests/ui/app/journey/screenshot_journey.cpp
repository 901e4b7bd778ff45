// The journeys' screenshots are for finding out why one failed: a journey that passes leaves
// none in the build tree.
#include "journey.h"

#include <QFile>

using namespace Qt::StringLiterals;

TEST_F(Journey, APassingJourneyLeavesNoScreenshot)
{
    seedReturningUser();
    launch();
    const QString file = screenshot(u"launched"_s);
    QFile::remove(file); // left by an earlier run that failed
    screenshot(u"launched"_s);
    EXPECT_FALSE(QFile::exists(file)) << qPrintable(file);
}
