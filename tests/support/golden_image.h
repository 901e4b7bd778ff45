#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QString>

#include <algorithm>
#include <cstdlib>

// Pictures compared with reviewed references under tests/fixtures/<folder>/. Fonts are those
// the install script provides; a picture may differ from its reference only in a few
// anti-aliased pixels. FENNERWHISK_UPDATE_GOLDENS=1 writes the pictures instead of comparing
// (review them before committing).
namespace GoldenImage {

// Share of pixels whose channels differ by more than a rounding step; 1 for other sizes.
inline double differingShare(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return 1;
    const QImage left = a.convertToFormat(QImage::Format_ARGB32);
    const QImage right = b.convertToFormat(QImage::Format_ARGB32);
    qsizetype differing = 0;
    for (int y = 0; y < left.height(); ++y) {
        const auto *pa = reinterpret_cast<const QRgb *>(left.constScanLine(y));
        const auto *pb = reinterpret_cast<const QRgb *>(right.constScanLine(y));
        for (int x = 0; x < left.width(); ++x) {
            const int delta =
                std::max({std::abs(qRed(pa[x]) - qRed(pb[x])), std::abs(qGreen(pa[x]) - qGreen(pb[x])),
                          std::abs(qBlue(pa[x]) - qBlue(pb[x])), std::abs(qAlpha(pa[x]) - qAlpha(pb[x]))});
            differing += delta > 8;
        }
    }
    return double(differing) / double(left.width() * left.height());
}

// Compares `image` with the reference `name` in `folder` (at most 1 % of pixels may differ);
// a differing picture is saved to the temporary folder for review. Call through
// EXPECT_NO_FATAL_FAILURE; skips the test when writing references.
inline void expectMatches(const QImage &image, const QString &folder, const QString &name)
{
    const QString path = QDir(QStringLiteral(FIXTURES_DIR) + u'/' + folder).filePath(name);
    if (qEnvironmentVariableIntValue("FENNERWHISK_UPDATE_GOLDENS")) {
        ASSERT_TRUE(image.save(path));
        GTEST_SKIP() << "wrote " << path.toStdString();
    }
    const QImage reference(path);
    ASSERT_FALSE(reference.isNull()) << "missing " << path.toStdString();
    const double share = differingShare(image, reference);
    const QString saved = QDir::temp().filePath(name);
    if (share > 0.01)
        image.save(saved);
    EXPECT_LE(share, 0.01) << "differs from " << path.toStdString() << "; this run's picture is in "
                           << saved.toStdString();
}

} // namespace GoldenImage
