/*
 * Checks path geometry: points at a fraction of the length, total length, bounding boxes with and
 * without a transform, and trimming to a range of fractions. Expected values follow from circles
 * and rectangles, with y growing downwards, so increasing angles turn clockwise on screen.
 * Trimming is judged through the length and point queries, so a fault in those shows up in the
 * trim tests too.
 */
#include "platform/graphics/CGPath.h"

#include <gtest/gtest.h>

namespace {

constexpr double kTolerance = 1e-9;

void expectNear(CGPoint actual, CGPoint expected, double tolerance = kTolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

TEST(CGPathTest, ArcRunsClockwiseOnScreenFromTheRightOfItsCentre) {
    // y grows downwards: a quarter turn clockwise on screen from the right ends below the centre.
    struct Case {
        double fraction;
        CGPoint point;
    };
    CGPath circle = CGPath::arc({50, 30}, 20, 0, 2 * kPi, true);
    // A quarter of the length is an angle of π/2: x = 50 + 20·cos = 50 and y = 30 + 20·sin = 50,
    // below the centre.
    for (Case c : {Case{0, {70, 30}}, Case{0.25, {50, 50}}, Case{0.5, {30, 30}}, Case{0.75, {50, 10}},
                   Case{1, {70, 30}}}) {
        SCOPED_TRACE(c.fraction);
        expectNear(circle.pointAtFraction(c.fraction), c.point);
    }
}

TEST(CGPathTest, ArcSweepFollowsTheGivenSense) {
    struct Case {
        double start, end;
        bool clockwise;
        double length; // in units of the radius
        CGPoint midpoint;
    };
    // Going against the sense takes the long way round: 0 to π/2 counterclockwise covers 3π/2,
    // with its middle at -3π/4, up and to the left. Counterclockwise from 0 to 2π is an empty
    // sweep, while 5π clockwise is held to one full turn, whose middle is at π.
    const Case cases[] = {
        {0, kPi / 2, true, kPi / 2, {10 * std::sqrt(0.5), 10 * std::sqrt(0.5)}},
        {0, kPi / 2, false, 3 * kPi / 2, {-10 * std::sqrt(0.5), -10 * std::sqrt(0.5)}},
        {kPi / 2, 0, true, 3 * kPi / 2, {-10 * std::sqrt(0.5), -10 * std::sqrt(0.5)}},
        {0, 2 * kPi, false, 0, {10, 0}},
        {0, 5 * kPi, true, 2 * kPi, {-10, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " → " << c.end << (c.clockwise ? " cw" : " ccw"));
        CGPath path = CGPath::arc({0, 0}, 10, c.start, c.end, c.clockwise);
        EXPECT_NEAR(path.length(), 10 * c.length, 1e-9);
        expectNear(path.pointAtFraction(0.5), c.midpoint);
    }
}

TEST(CGPathTest, LengthCountsLinesArcsAndClosingSegments) {
    CGPath open;
    open.moveTo({0, 0});
    open.addLineTo({3, 4});
    open.addLineTo({3, 10});
    // The first line is a 3-4-5 triangle's long side, the second is 6 long: 5 + 6 = 11.
    EXPECT_DOUBLE_EQ(open.length(), 11);

    EXPECT_DOUBLE_EQ(CGPath::rect({0, 0, 10, 5}).length(), 30);
    // Straight sides of 10 - 2·2 and 6 - 2·2, and a full circle of radius 2 from the corners.
    EXPECT_NEAR(CGPath::roundedRect({0, 0, 10, 6}, 2).length(), 2 * 6 + 2 * 2 + 2 * kPi * 2, kTolerance);

    CGPath joined; // an arc after a line is joined to it by a line
    joined.moveTo({0, 0});
    // The arc starts at angle π, at (20 - 10, 0) = (10, 0), so the joining line adds 10 to the
    // quarter circle's 5π.
    joined.addArc({20, 0}, 10, kPi, 3 * kPi / 2, true);
    EXPECT_NEAR(joined.length(), 10 + 10 * kPi / 2, kTolerance);
}

TEST(CGPathTest, BoundingBoxHoldsTheExtremesTheArcPasses) {
    struct Case {
        CGPath path;
        CGRect box;
    };
    // The second arc passes its rightmost point (10, 0) between its ends. A box around the end
    // points alone would stop at x = 7.07.
    const Case cases[] = {
        {CGPath::arc({0, 0}, 10, 0, 2 * kPi, true), {-10, -10, 20, 20}},
        {CGPath::arc({0, 0}, 10, -kPi / 4, kPi / 4, true),
         {10 * std::sqrt(0.5), -10 * std::sqrt(0.5), 10 - 10 * std::sqrt(0.5), 20 * std::sqrt(0.5)}},
        {CGPath::roundedRect({5, 5, 20, 10}, 4), {5, 5, 20, 10}},
    };
    for (const Case& c : cases) {
        CGRect box = c.path.boundingBox();
        EXPECT_NEAR(box.minX(), c.box.minX(), kTolerance);
        EXPECT_NEAR(box.minY(), c.box.minY(), kTolerance);
        EXPECT_NEAR(box.maxX(), c.box.maxX(), kTolerance);
        EXPECT_NEAR(box.maxY(), c.box.maxY(), kTolerance);
    }
}

TEST(CGPathTest, BoundingBoxUnderATransformIsThatOfTheTransformedPath) {
    // Maps (x, y) to (-y, x), so the arc from (10, 0) to (0, 10) ends up between (0, 10) and (-10,
    // 0).
    const CGAffineTransform quarterTurn{0, 1, -1, 0, 0, 0};
    // Turns by 45 degrees, scales by 3 and then moves by (100, 200). A circle of radius 10 becomes
    // one of radius 30 with a box of side 60; turning its old box instead would give a side of
    // about 85.
    const CGAffineTransform eighthTurnTripled{
        3 * std::sqrt(0.5), 3 * std::sqrt(0.5), -3 * std::sqrt(0.5), 3 * std::sqrt(0.5), 100, 200};
    struct Case {
        const char* what;
        CGPath path;
        CGAffineTransform transform;
        CGRect box;
    };
    // The shear is held to a looser result than the turns. It maps x to x + y, so the circle
    // itself would reach about 14.1 sideways, but the expected box reaches 20, the sheared corner
    // (10, 10) of the original box.
    const Case cases[] = {
        {"a circle turned keeps its box",
         CGPath::arc({10, 0}, 10, 0, 2 * kPi, true),
         eighthTurnTripled,
         {100 + 30 * std::sqrt(0.5) - 30, 200 + 30 * std::sqrt(0.5) - 30, 60, 60}},
        {"a quarter arc turned a quarter",
         CGPath::arc({0, 0}, 10, 0, kPi / 2, true),
         quarterTurn,
         {-10, 0, 10, 10}},
        {"a line turned",
         [] {
             CGPath line;
             line.moveTo({0, 0});
             line.addLineTo({10, 0});
             return line;
         }(),
         eighthTurnTripled,
         {100, 200, 30 * std::sqrt(0.5), 30 * std::sqrt(0.5)}},
        {"a shear gets the sheared box",
         CGPath::arc({0, 0}, 10, 0, 2 * kPi, true),
         {1, 0, 1, 1, 0, 0},
         {-20, -10, 40, 20}},
    };
    for (const Case& c : cases) {
        CGRect box = c.path.boundingBox(c.transform);
        EXPECT_NEAR(box.minX(), c.box.minX(), kTolerance) << c.what;
        EXPECT_NEAR(box.minY(), c.box.minY(), kTolerance) << c.what;
        EXPECT_NEAR(box.maxX(), c.box.maxX(), kTolerance) << c.what;
        EXPECT_NEAR(box.maxY(), c.box.maxY(), kTolerance) << c.what;
    }
}

TEST(CGPathTest, TrimmedKeepsTheRangeOfTheLength) {
    CGPath circle = CGPath::arc({0, 0}, 10, 0, 2 * kPi, true);
    struct Case {
        double from, to;
    };
    // The ranges include both ends of the path and a very thin slice, since an arc has to be cut
    // at an angle rather than at a stored point.
    for (Case c : {Case{0.125, 0.5}, Case{0.625, 1}, Case{0, 0.75}, Case{0.3, 0.3001}}) {
        SCOPED_TRACE(testing::Message() << c.from << "…" << c.to);
        CGPath part = circle.trimmed(c.from, c.to);
        EXPECT_NEAR(part.length(), circle.length() * (c.to - c.from), 1e-9);
        expectNear(part.pointAtFraction(0), circle.pointAtFraction(c.from));
        expectNear(part.pointAtFraction(1), circle.pointAtFraction(c.to));
    }
    // An empty or reversed range gives an empty path; the ends are not swapped.
    EXPECT_TRUE(circle.trimmed(0.5, 0.5).isEmpty());
    EXPECT_TRUE(circle.trimmed(0.7, 0.2).isEmpty());
}

TEST(CGPathTest, TrimmedAcrossSegmentsAndSubpaths) {
    CGPath path = CGPath::rect({0, 0, 10, 10}); // length 40
    path.moveTo({100, 0});
    path.addLineTo({140, 0});                // length 40
    // The cut starts 10 along the square, at its corner (10, 0), and ends 60 - 40 = 20 along the
    // line, at (120, 0). That leaves 30 + 20 = 50; the jump between the subpaths has no length.
    CGPath part = path.trimmed(0.125, 0.75); // 10 … 60 of 80
    EXPECT_NEAR(part.length(), 50, kTolerance);
    expectNear(part.pointAtFraction(0), {10, 0});
    expectNear(part.pointAtFraction(1), {120, 0});
    // Two pieces: the rest of the square, then the start of the line.
    int moves = 0;
    for (const auto& element : part.elements())
        moves += element.type == CGPath::ElementType::MoveTo;
    EXPECT_EQ(moves, 2);
}

TEST(CGPathTest, AWholeClosedSubpathStaysClosedWhenTrimmed) {
    CGPath path = CGPath::rect({0, 0, 10, 10});
    path.moveTo({20, 0});
    path.addLineTo({30, 0});
    // The total is 40 + 10, so 0.9 keeps 45: the whole square and half of the line.
    CGPath part = path.trimmed(0, 0.9);
    // A move, three lines and the close make five elements, which puts the close at index 4. The
    // assertion stops the test before that index could run past the end.
    ASSERT_GE(part.elements().size(), 5u);
    EXPECT_EQ(part.elements()[4].type, CGPath::ElementType::Close);
}

} // namespace
