/*
 * Steps the text zoom singleton up and down inside a restartable test context and reads the
 * percentage back, at once and after a restart. A restart sends the value through the preference
 * "text_zoom_percent", where it is kept as text, and the tests fetch the service anew after each
 * one.
 */
#include "platform/preferences_store.h"
#include "services/text_zoom_service.h"
#include "support/test_app_context.h"

#include <QDir>
#include <gtest/gtest.h>

namespace veyra {
namespace {

TEST(TextZoomService, StepsByTenBetweenTheEndsAndIsKeptAcrossStarts) {
    test::TestAppContext context;
    TextZoomService* zoom = &TextZoomService::instance();
    EXPECT_EQ(zoom->percent(), 100);
    zoom->zoomOut();
    EXPECT_EQ(zoom->percent(), 100);
    // Five steps reach 150, the upper end; the sixth and seventh change nothing.
    for (int step = 0; step < 7; ++step) {
        zoom->zoomIn();
    }
    EXPECT_EQ(zoom->percent(), 150);
    EXPECT_DOUBLE_EQ(zoom->scale(), 1.5);
    zoom->zoomOut();
    EXPECT_EQ(context->preferences().getString(QStringLiteral("text_zoom_percent")),
              QStringLiteral("140"));

    context.restart();
    zoom = &TextZoomService::instance();
    EXPECT_EQ(zoom->percent(), 140);
    zoom->reset();
    EXPECT_EQ(zoom->percent(), 100);
    context.restart();
    EXPECT_EQ(TextZoomService::instance().percent(), 100);
}

TEST(TextZoomService, AStoredValueThatIsNoStepMeansTheDesignedSize) {
    // "135" is in range but between two steps, "90" and "160" are one step past either end, and
    // the last two are no numbers.
    for (const char* stored : {"135", "90", "160", "abc", ""}) {
        SCOPED_TRACE(stored);
        test::TestAppContext context;
        context->preferences().setString(QStringLiteral("text_zoom_percent"),
                                         QString::fromLatin1(stored));
        context.restart();
        EXPECT_EQ(TextZoomService::instance().percent(), 100);
    }
}

TEST(TextZoomService, ChangesAreToldAfterTheFrameAndAFailedWriteChangesNothing) {
    test::TestAppContext context;
    TextZoomService& zoom = TextZoomService::instance();
    int notified = 0;
    QObject::connect(&zoom, &Observable::changed, [&notified] { ++notified; });
    zoom.zoomIn();
    EXPECT_EQ(notified, 0);
    context.flushFrame();
    EXPECT_EQ(notified, 1);
    // Back at 100, so the value expected after the failed write equals the stored one.
    zoom.reset();
    context.flushFrame();

    // Started again, the store opens its file at the next write; a folder in its place makes
    // that write fail.
    context.restart();
    // The file is moved away first, since a folder cannot take a name still in use.
    const QString journal = context->preferences().filePath();
    ASSERT_TRUE(QFile::rename(journal, journal + QStringLiteral(".kept")));
    ASSERT_TRUE(QDir().mkpath(journal));
    TextZoomService& restarted = TextZoomService::instance();
    EXPECT_THROW(restarted.zoomIn(), std::runtime_error);
    EXPECT_EQ(restarted.percent(), 100);
}

} // namespace
} // namespace veyra
