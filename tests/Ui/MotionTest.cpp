#include "Motion.h"
#include "FakeWorkspace.h"
#include "MotionValue.h"

#include <QCoreApplication>

#include <cmath>

#include <gtest/gtest.h>

using namespace pindory;

TEST(MotionTest, NamedCurvesHaveTheirDurations)
{
    struct Case {
        Motion::Curve curve;
        int milliseconds;
    };
    const Case cases[] = { { Motion::Curve::hover, 160 }, { Motion::Curve::press, 100 },
        { Motion::Curve::crossFade, 175 }, { Motion::Curve::easeInOut, 350 }, { Motion::Curve::spring, 520 } };
    for (const Case& c : cases) {
        EXPECT_EQ(Motion::timing(c.curve).durationMs, c.milliseconds);
    }
    EXPECT_EQ(Motion::movement(true), Motion::Curve::crossFade);
    EXPECT_EQ(Motion::movement(false), Motion::Curve::spring);

    FakeWorkspace workspace;
    EXPECT_FALSE(Motion::reduceMotion(workspace));
    workspace.setReduceMotion(true);
    EXPECT_TRUE(Motion::reduceMotion(workspace));
}

TEST(MotionTest, SpringRisesWithoutOvershootAndComesToRest)
{
    EXPECT_DOUBLE_EQ(Motion::springProgress(0), 0);
    double previous = 0;
    for (int step = 1; step <= 52; ++step) {
        const double progress = Motion::springProgress(step / 100.0);
        EXPECT_GT(progress, previous);
        EXPECT_LE(progress, 1.0);
        previous = progress;
    }
    EXPECT_DOUBLE_EQ(Motion::springProgress(Motion::springSettleTime), 1);
    // Critically damped with a 0.35 s response: most of the way there after the response time.
    EXPECT_NEAR(Motion::springProgress(0.35), 1 - (1 + 2 * M_PI) * std::exp(-2 * M_PI), 0.002);
    // The easing curve follows the same spring.
    const QEasingCurve easing = Motion::timing(Motion::Curve::spring).easing;
    // Half way through the 0.52 s: (1 - (1 + wt) e^-wt) at t = 0.26 s over the same at 0.52 s, w = 2 pi / 0.35,
    // 0.9467501014 / 0.9990876439.
    EXPECT_NEAR(easing.valueForProgress(0.5), 0.9476146634, 1e-9);
}

TEST(MotionTest, ValueJumpsOrAnimatesToItsTarget)
{
    QList<double> seen;
    MotionValue value(0);
    QObject::connect(&value, &MotionValue::valueChanged, &value, [&](double v) { seen.append(v); });
    value.animateTo(1, Motion::Curve::hover);
    EXPECT_TRUE(value.isAnimating());
    EXPECT_DOUBLE_EQ(value.target(), 1);
    // A second request for the same target changes nothing.
    value.animateTo(1, Motion::Curve::hover);
    EXPECT_TRUE(value.isAnimating());
    value.finish();
    EXPECT_FALSE(value.isAnimating());
    EXPECT_DOUBLE_EQ(value.value(), 1);
    EXPECT_DOUBLE_EQ(seen.last(), 1);

    value.setValue(0.25);
    EXPECT_DOUBLE_EQ(value.value(), 0.25);
    EXPECT_DOUBLE_EQ(seen.last(), 0.25);
}
