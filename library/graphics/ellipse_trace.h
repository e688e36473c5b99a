// The ellipse stepper behind DrawEllipse: an incremental rotation in 6-bit fixed point that walks
// one octant of the circle of the larger radius and scales it to the smaller one. The outline
// yields single points, the filled form yields horizontal rows (y, left x, right x, inclusive).
// Platform-free so the arithmetic is tested without a device.
#pragma once

#include <cstdint>

struct EllipseGeometry {
    int cx, cy;       // centre
    bool wide;        // horizontal radius larger than the vertical one
    std::uint32_t a;  // larger radius
    std::uint32_t b;  // smaller radius
};

// Radii are half the box size, at least 1; the centre is taken before that floor.
inline EllipseGeometry MakeEllipseGeometry(int x, int y, std::uint32_t width,
                                           std::uint32_t height) {
    int rx = static_cast<int>(width >> 1);
    int ry = static_cast<int>(height >> 1);
    EllipseGeometry g;
    g.cx = x + rx;
    g.cy = y + ry;
    if (rx < 1) rx = 1;
    if (ry < 1) ry = 1;
    g.wide = rx > ry;
    g.a = static_cast<std::uint32_t>(g.wide ? rx : ry);
    g.b = static_cast<std::uint32_t>(g.wide ? ry : rx);
    return g;
}

// One position of the rotation: h, i on the larger circle; j, k scaled to the smaller radius.
struct EllipseStep {
    int h, i, j, k;
};

class EllipseStepper {
public:
    explicit EllipseStepper(const EllipseGeometry& g)
        : a(static_cast<int>(g.a)), b(g.b), iy(a * 64) {}

    EllipseStep Current() const {
        EllipseStep s;
        s.h = (ix + 32) >> 6;
        s.i = (iy + 32) >> 6;
        s.j = static_cast<int>(static_cast<std::uint32_t>(s.h) * b / static_cast<std::uint32_t>(a));
        s.k = static_cast<int>(static_cast<std::uint32_t>(s.i) * b / static_cast<std::uint32_t>(a));
        return s;
    }

    void Advance() {
        ix += iy / a;
        iy -= ix / a;  // uses the new ix
    }

private:
    int a;
    std::uint32_t b;
    int ix = 0;
    int iy;
};

// plot(x, y) for every outline point.
template <typename Plot>
void TraceEllipseOutline(int x, int y, std::uint32_t width, std::uint32_t height, Plot plot) {
    const EllipseGeometry g = MakeEllipseGeometry(x, y, width, height);
    auto symmetric = [&](int dx, int dy) {
        plot(g.cx + dx, g.cy + dy);
        if (dx != 0) plot(g.cx - dx, g.cy + dy);
        if (dy != 0) {
            plot(g.cx + dx, g.cy - dy);
            if (dx != 0) plot(g.cx - dx, g.cy - dy);
        }
    };
    EllipseStepper stepper(g);
    int oh = 0xFFFF, oi = 0xFFFF, oj = 0xFFFF, ok = 0xFFFF;
    EllipseStep s;
    do {
        s = stepper.Current();
        if (g.wide) {
            if ((s.h != oh || s.k != ok) && s.h < oi) symmetric(s.h, s.k);
            if ((s.i != oi || s.j != oj) && s.h < s.i) symmetric(s.i, s.j);
        } else {
            if ((s.j != oj || s.i != oi) && s.h < s.i) symmetric(s.j, s.i);
            if ((s.k != ok || s.h != oh) && s.h < oi) symmetric(s.k, s.h);
        }
        oh = s.h;
        oi = s.i;
        oj = s.j;
        ok = s.k;
        stepper.Advance();
    } while (s.i > s.h);
}

// row(y, left, right) for every filled row, both ends included.
template <typename Row>
void TraceEllipseRows(int x, int y, std::uint32_t width, std::uint32_t height, Row row) {
    const EllipseGeometry g = MakeEllipseGeometry(x, y, width, height);
    auto rowPair = [&](int dy, int halfWidth, bool both) {
        row(g.cy + dy, g.cx - halfWidth, g.cx + halfWidth);
        if (both) row(g.cy - dy, g.cx - halfWidth, g.cx + halfWidth);
    };
    EllipseStepper stepper(g);
    int lastTop = -1, lastBottom = 0xFFFF;
    EllipseStep s;
    do {
        s = stepper.Current();
        stepper.Advance();
        if (g.wide) {
            if (lastTop < s.j && s.j < lastBottom) {
                rowPair(s.j, s.i, s.j != 0);
                lastTop = s.j;
            }
            if (lastTop < s.k && s.k < lastBottom) {
                rowPair(s.k, s.h, true);
                lastBottom = s.k;
            }
        } else {
            if (lastTop < s.h && s.h < lastBottom) {
                rowPair(s.h, s.k, s.h != 0);
                lastTop = s.h;
            }
            if (lastTop < s.i && s.i < lastBottom) {
                rowPair(s.i, s.j, true);
                lastBottom = s.i;
            }
        }
    } while (s.i > s.h);
}
