// The ellipse stepper behind DrawEllipse: the radius-1 shapes worked out by hand, and for boxes of
// many shapes the properties a correct outline and fill must have (symmetry, reaching the four
// extremes, staying on the curve, closed outline, no group plotted twice in a row, full rows).
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "graphics/ellipse_trace.h"

namespace {

using Point = std::pair<int, int>;
struct Row {
    int y, left, right;
};

std::vector<Point> Outline(int x, int y, unsigned w, unsigned h) {
    std::vector<Point> points;
    TraceEllipseOutline(x, y, w, h, [&](int px, int py) { points.push_back({px, py}); });
    return points;
}

std::vector<Row> Rows(int x, int y, unsigned w, unsigned h) {
    std::vector<Row> rows;
    TraceEllipseRows(x, y, w, h, [&](int ry, int l, int r) { rows.push_back({ry, l, r}); });
    return rows;
}

std::set<Point> Filled(const std::vector<Row>& rows) {
    std::set<Point> pixels;
    for (const Row& r : rows)
        for (int x = r.left; x <= r.right; ++x)
            pixels.insert({x, r.y});
    return pixels;
}

// Widths or heights 0..3 all halve to a radius below 1, which becomes 1: a plus of five pixels
// around the centre x + (width >> 1), y + (height >> 1) (the centre is taken before the floor).
TEST(EllipseTrace, RadiusOneIsAPlusAroundTheCentre) {
    for (unsigned w = 0; w < 4; ++w) {
        for (unsigned h = 0; h < 4; ++h) {
            const int cx = 10 + static_cast<int>(w >> 1), cy = 20 + static_cast<int>(h >> 1);
            const std::vector<Point> outline = Outline(10, 20, w, h);
            EXPECT_EQ(std::set<Point>(outline.begin(), outline.end()),
                      (std::set<Point>{{cx, cy - 1}, {cx, cy + 1}, {cx - 1, cy}, {cx + 1, cy}}))
                << w << "x" << h;
            EXPECT_EQ(outline.size(), 4u) << w << "x" << h;
            EXPECT_EQ(
                Filled(Rows(10, 20, w, h)),
                (std::set<Point>{{cx, cy - 1}, {cx, cy + 1}, {cx - 1, cy}, {cx, cy}, {cx + 1, cy}}))
                << w << "x" << h;
        }
    }
}

struct Box {
    int x, y;
    unsigned w, h;
    bool smooth;  // mild enough in aspect for the stepper to trace a closed curve
};

// Very flat boxes are traced in coarse runs along the long axis: still symmetric and bounded,
// but with short spurs at the ends, so only the smooth ones are checked for closedness.
const Box kBoxes[] = {{0, 0, 40, 20, true}, {5, 7, 20, 40, true},  {3, 3, 11, 11, true},
                      {0, 0, 64, 64, true}, {0, 0, 101, 57, true}, {0, 0, 200, 200, true},
                      {0, 0, 30, 9, true},  {2, 1, 60, 4, false},  {9, 9, 4, 30, false},
                      {0, 0, 3, 9, false},  {1, 1, 8, 2, false}};

// True when the ideal ellipse passes within one pixel (the 3 x 3 square around the point).
bool NearEllipse(int dx, int dy, int rx, int ry) {
    bool inside = false, outside = false;
    for (int oy = -1; oy <= 1; ++oy) {
        for (int ox = -1; ox <= 1; ++ox) {
            const double x = dx + ox, y = dy + oy;
            const double f = x * x / (rx * rx) + y * y / (ry * ry) - 1.0;
            inside |= f <= 0;
            outside |= f >= 0;
        }
    }
    return inside && outside;
}

TEST(EllipseTrace, OutlineIsASymmetricClosedCurveThroughTheExtremes) {
    for (const Box& b : kBoxes) {
        SCOPED_TRACE(::testing::Message() << b.w << "x" << b.h);
        const int rx = std::max(1, static_cast<int>(b.w >> 1)),
                  ry = std::max(1, static_cast<int>(b.h >> 1));
        const int cx = b.x + static_cast<int>(b.w >> 1), cy = b.y + static_cast<int>(b.h >> 1);
        const std::vector<Point> plotted = Outline(b.x, b.y, b.w, b.h);
        const std::set<Point> points(plotted.begin(), plotted.end());

        for (Point p :
             {Point{cx - rx, cy}, Point{cx + rx, cy}, Point{cx, cy - ry}, Point{cx, cy + ry}})
            EXPECT_TRUE(points.count(p)) << p.first << "," << p.second;

        for (const Point& p : points) {
            const double dx = p.first - cx, dy = p.second - cy;
            EXPECT_TRUE(points.count({cx - static_cast<int>(dx), p.second}));
            EXPECT_TRUE(points.count({p.first, cy - static_cast<int>(dy)}));
            EXPECT_LE(std::abs(dx), rx);
            EXPECT_LE(std::abs(dy), ry);
            if (!b.smooth) continue;
            EXPECT_TRUE(NearEllipse(static_cast<int>(dx), static_cast<int>(dy), rx, ry))
                << p.first << "," << p.second;
            // Closed: every pixel touches at least two others of the outline.
            int neighbours = 0;
            for (int ny = -1; ny <= 1; ++ny)
                for (int nx = -1; nx <= 1; ++nx)
                    neighbours += (nx || ny) && points.count({p.first + nx, p.second + ny});
            EXPECT_GE(neighbours, 2) << p.first << "," << p.second;
        }

        // A group of symmetric points is never plotted again right after itself.
        for (size_t len : {1u, 2u, 4u})
            for (size_t i = 0; i + 2 * len <= plotted.size(); ++i)
                EXPECT_FALSE(std::equal(plotted.begin() + i, plotted.begin() + i + len,
                                        plotted.begin() + i + len))
                    << "run of " << len << " repeated at " << i;
    }
}

TEST(EllipseTrace, FillCoversEveryRowSymmetricallyInsideTheCurve) {
    for (const Box& b : kBoxes) {
        SCOPED_TRACE(::testing::Message() << b.w << "x" << b.h);
        const int rx = std::max(1, static_cast<int>(b.w >> 1)),
                  ry = std::max(1, static_cast<int>(b.h >> 1));
        const int cx = b.x + static_cast<int>(b.w >> 1), cy = b.y + static_cast<int>(b.h >> 1);
        const std::vector<Row> rows = Rows(b.x, b.y, b.w, b.h);
        std::set<int> ys;
        for (const Row& r : rows) {
            EXPECT_EQ(r.left + r.right, 2 * cx) << "row " << r.y;
            EXPECT_LE(r.left, r.right);
            ys.insert(r.y);
            const double dx = r.right - cx, dy = r.y - cy;
            EXPECT_LE(dx * dx / (rx * rx) + dy * dy / (ry * ry), 1.0 + 2.0 / std::min(rx, ry))
                << "row " << r.y;
        }
        std::set<int> expected;
        for (int y = cy - ry; y <= cy + ry; ++y)
            expected.insert(y);
        EXPECT_EQ(ys, expected);
        const std::set<Point> filled = Filled(rows);
        EXPECT_TRUE(filled.count({cx - rx, cy}));
        EXPECT_TRUE(filled.count({cx + rx, cy}));
    }
}

// The wide 40 x 20 box is traced on the circle of the larger radius and scaled to the smaller.
TEST(EllipseTrace, WideBoxUsesLargerRadiusForTheRotation) {
    const EllipseGeometry g = MakeEllipseGeometry(0, 0, 40, 20);
    EXPECT_TRUE(g.wide);
    EXPECT_EQ(g.a, 20u);
    EXPECT_EQ(g.b, 10u);
    const EllipseGeometry round = MakeEllipseGeometry(0, 0, 20, 20);
    EXPECT_FALSE(round.wide);
    EXPECT_EQ(round.a, 10u);
}

}  // namespace
