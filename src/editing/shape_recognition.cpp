#include "editing/shape_recognition.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

namespace pinwall {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2 * kPi;
constexpr double kDegree = kPi / 180;
constexpr double kHalfSqrt2 = 0.70710677;

// The arithmetic runs in doubles: a float stroke far out on the board or of enormous size would
// overflow squared distances in floats.
struct P {
    double x = 0, y = 0;
};

P operator+(P a, P b) { return {a.x + b.x, a.y + b.y}; }
P operator-(P a, P b) { return {a.x - b.x, a.y - b.y}; }
P operator*(P a, double s) { return {a.x * s, a.y * s}; }
double Dot(P a, P b) { return a.x * b.x + a.y * b.y; }
double Cross(P a, P b) { return a.x * b.y - a.y * b.x; }
double Len(P a) { return std::hypot(a.x, a.y); }

P ToP(Vec2 v) { return {v.x, v.y}; }

std::vector<P> ToPoints(const std::vector<Vec2>& points) {
    std::vector<P> out;
    out.reserve(points.size());
    for (Vec2 v : points) out.push_back(ToP(v));
    return out;
}

// An empty list counts as finite, so callers check the number of points separately.
bool AllFinite(const std::vector<Vec2>& points) {
    return std::all_of(points.begin(), points.end(), [](Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); });
}

bool Finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Converts to floats; false when a point does not fit in one.
bool ToVec2(const std::vector<P>& points, std::vector<Vec2>& out) {
    out.clear();
    out.reserve(points.size());
    for (P p : points) {
        const Vec2 v{static_cast<float>(p.x), static_cast<float>(p.y)};
        if (!Finite(v)) {
            // Emptied rather than left half filled, because Resample ignores the return value and
            // hands out whatever is here.
            out.clear();
            return false;
        }
        out.push_back(v);
    }
    return true;
}

double PathLen(const std::vector<P>& p) {
    double length = 0;
    for (size_t k = 1; k < p.size(); ++k) length += Len(p[k] - p[k - 1]);
    return length;
}

// Walks the path and emits n points at equal distances along it, the first point included. A path
// from (0, 0) to (10, 0) with n = 5 has a step of 2.5 and gives x = 0, 2.5, 5, 7.5 and 10. A path
// without length gives an empty list.
std::vector<P> ResampleP(const std::vector<P>& p, int n) {
    if (n <= 0 || p.empty()) return {};
    const double length = PathLen(p);
    if (!(length > 0)) return {};
    const size_t want = static_cast<size_t>(n);
    std::vector<P> out{p.front()};
    if (want == 1) return out;
    const double step = length / (n - 1);
    double walked = 0;  // along the path since the last emitted point
    for (size_t k = 1; k < p.size() && out.size() < want; ++k) {
        P from = p[k - 1];
        double d = Len(p[k] - from);
        // A long segment can emit several points, while a short one only adds to walked. Rounding
        // can leave the final point just out of reach, which is why the list is filled up with the
        // path's end after the loop.
        while (walked + d >= step && d > 0 && out.size() < want) {
            const P q = from + (p[k] - from) * ((step - walked) / d);
            out.push_back(q);
            from = q;
            d = Len(p[k] - q);
            walked = 0;
        }
        walked += d;
    }
    while (out.size() < want) out.push_back(p.back());
    return out;
}

// Distance to the segment, not to the endless line: the clamp holds the foot of the perpendicular
// between a and b. When a and b coincide it is the distance to a, which also avoids dividing by
// zero.
double SegmentDistance(P p, P a, P b) {
    const P ab = b - a;
    const double l2 = Dot(ab, ab);
    if (!(l2 > 0)) return Len(p - a);
    const double t = std::clamp(Dot(p - a, ab) / l2, 0.0, 1.0);
    return Len(p - (a + ab * t));
}

// Iterative, so a stroke of many thousand points cannot run the stack out. The callers only
// ask whether a few points are kept; with `limit` the work stops once more than `limit` points
// are kept (the answer then is just "too many"), so a long zigzag cannot take quadratic time.
std::vector<int> RdpP(const std::vector<P>& p, double epsilon, size_t limit = std::numeric_limits<size_t>::max()) {
    const int n = static_cast<int>(p.size());
    if (n == 0) return {};
    if (n == 1) return {0};
    std::vector<char> keep(p.size(), 0);
    // The two ends are kept whatever epsilon is, so two or more points give at least two indices.
    keep.front() = keep.back() = 1;
    size_t kept = 2;
    std::vector<std::pair<int, int>> pending{{0, n - 1}};
    while (!pending.empty() && kept <= limit) {
        const auto [i, j] = pending.back();
        pending.pop_back();
        double farthest = -1;
        int at = -1;
        for (int k = i + 1; k < j; ++k) {
            const double d = SegmentDistance(p[k], p[i], p[j]);
            if (d > farthest) {
                farthest = d;
                at = k;
            }
        }
        // Neighbouring indices have nothing between them, so at stays -1 and the span is finished.
        if (at >= 0 && farthest > epsilon) {
            keep[at] = 1;
            ++kept;
            pending.push_back({i, at});
            pending.push_back({at, j});
        }
    }
    std::vector<int> indices;
    // Spans are handled in stack order, not along the stroke; collecting from the flags returns
    // the indices in ascending order.
    for (int k = 0; k < n; ++k)
        if (keep[k]) indices.push_back(k);
    return indices;
}

// Largest distance of points i to j from the endless line through a and b, as a fraction of the
// distance between a and b: a bulge of 12 over a chord of 100 gives 0.12. A chord of almost no
// length returns a huge value, so it fails the callers' upper limits.
double DeviationP(const std::vector<P>& p, int i, int j, P a, P b) {
    const P ab = b - a;
    const double length = Len(ab);
    if (length < 1e-6) return 1e9;
    double farthest = 0;
    for (int k = i; k <= j; ++k) farthest = std::max(farthest, std::abs(Cross(ab, p[k] - a)) / length);
    return farthest / length;
}

// Angle at b in degrees: 180 when the path runs straight on, 0 when it doubles back or when a leg
// has no length. The clamp is needed because rounding can push the cosine just past 1, where acos
// gives NaN.
double VertexAngleP(P a, P b, P c) {
    const P u = a - b, v = c - b;
    const double lu = Len(u), lv = Len(v);
    if (!(lu > 0) || !(lv > 0)) return 0;
    return std::acos(std::clamp(Dot(u, v) / lu / lv, -1.0, 1.0)) / kDegree;
}

// Degrees by which the direction (radians) misses the nearest multiple of `step` degrees.
double OffMultiple(double direction, double step) {
    // With a step of 90, a direction of 100 degrees is 10 off, and so is one of -80.
    const double degrees = direction / kDegree;
    return std::abs(degrees - std::round(degrees / step) * step);
}

// Shoelace sum over the corners, with the last joined to the first; the absolute value makes the
// winding direction irrelevant.
double PolygonAreaP(const std::vector<P>& q) {
    double twice = 0;
    for (size_t k = 0; k < q.size(); ++k) twice += Cross(q[k], q[(k + 1) % q.size()]);
    return std::abs(twice) / 2;
}

double TriangleArea(P a, P b, P c) { return std::abs(Cross(b - a, c - a)) / 2; }

// Monotone chain over the points sorted by x then y; collinear points are left out.
std::vector<P> ConvexHullP(std::vector<P> p) {
    std::sort(p.begin(), p.end(), [](P a, P b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    p.erase(std::unique(p.begin(), p.end(), [](P a, P b) { return a.x == b.x && a.y == b.y; }), p.end());
    if (p.size() < 3) return p;
    std::vector<P> hull(2 * p.size());
    size_t k = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && Cross(hull[k - 1] - hull[k - 2], p[i] - hull[k - 2]) <= 0) --k;
        hull[k++] = p[i];
    }
    // The second chain runs back from the last point but one. The limit lower stops it from
    // removing vertices of the first chain.
    for (size_t i = p.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && Cross(hull[k - 1] - hull[k - 2], p[i] - hull[k - 2]) <= 0) --k;
        hull[k++] = p[i];
    }
    // The way back ends on the starting point, so its second copy is dropped. Points all on one
    // line leave two vertices, which RecogniseClosed rejects.
    hull.resize(k - 1);
    return hull;
}

// Sum of the signed angles the points turn through around c.
double Turning(const std::vector<P>& p, P c) {
    double total = 0;
    for (size_t k = 1; k < p.size(); ++k) {
        const P a = p[k - 1] - c, b = p[k] - c;
        // atan2 takes the shorter way round for each step. One full loop adds up to 2 pi with a
        // sign for its direction, and going back and forth cancels out.
        total += std::atan2(Cross(a, b), Dot(a, b));
    }
    return total;
}

// Averages the half-open range from..to, which must hold at least one point because the count is a
// divisor.
P Mean(const std::vector<P>& p, size_t from, size_t to) {
    P sum;
    for (size_t k = from; k < to; ++k) sum = sum + p[k];
    return sum * (1.0 / static_cast<double>(to - from));
}

// Mean position and the variances and covariance about it, already divided by the number of
// points.
struct Moments {
    P centre;
    double sxx = 0, syy = 0, sxy = 0;
};

Moments SecondMoments(const std::vector<P>& p, size_t from, size_t to) {
    Moments m;
    m.centre = Mean(p, from, to);
    for (size_t k = from; k < to; ++k) {
        const P d = p[k] - m.centre;
        m.sxx += d.x * d.x;
        m.syy += d.y * d.y;
        m.sxy += d.x * d.y;
    }
    const double n = static_cast<double>(to - from);
    m.sxx /= n;
    m.syy /= n;
    m.sxy /= n;
    return m;
}

// Direction (radians) of the larger spread.
double PrincipalDirection(const Moments& m) { return 0.5 * std::atan2(2 * m.sxy, m.sxx - m.syy); }

// Turns about the origin; callers first subtract the centre they want to turn about.
P Rotate(P p, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    return {p.x * c - p.y * s, p.x * s + p.y * c};
}

// Copies the first point to the end, so it has to come after the last change to the corners: a
// later change to the first would open the ring. The ring must not be empty.
void CloseRing(std::vector<P>& ring) { ring.push_back(ring.front()); }

// ---- Closed strokes ----

// Drops, one at a time, the hull vertex that spans the smallest triangle with its neighbours
// while that triangle is at most 8% of the hull's area.
std::vector<P> SimplifyHull(const std::vector<P>& hull) {
    std::vector<P> q = hull;
    // Measured once on the full hull, so the limit does not shrink as vertices go. A corner of a
    // true rectangle spans half the area and stays far above it.
    const double limit = 0.08 * PolygonAreaP(hull);
    // At least three vertices remain, because a triangle is not reduced further.
    while (q.size() >= 4) {
        const size_t m = q.size();
        double smallest = std::numeric_limits<double>::infinity();
        size_t at = 0;
        for (size_t i = 0; i < m; ++i) {
            const double area = TriangleArea(q[(i + m - 1) % m], q[i], q[(i + 1) % m]);
            if (area < smallest) {
                smallest = area;
                at = i;
            }
        }
        if (!(smallest <= limit)) break;
        q.erase(q.begin() + static_cast<std::ptrdiff_t>(at));
    }
    return q;
}

// Average distance from the stroke's points to the nearest edge, as a fraction of the stroke's
// diagonal, so one limit suits all sizes: a mean miss of 3 on a diagonal of 100 gives 0.03.
double PolygonError(const std::vector<P>& r, const std::vector<P>& q, double diagonal) {
    double sum = 0;
    for (P p : r) {
        double nearest = std::numeric_limits<double>::infinity();
        for (size_t k = 0; k < q.size(); ++k)
            nearest = std::min(nearest, SegmentDistance(p, q[k], q[(k + 1) % q.size()]));
        sum += nearest;
    }
    return sum / static_cast<double>(r.size()) / diagonal;
}

// Half-axes with a at least as long as b, and an error on the same scale as PolygonError, so that
// the two can be compared.
struct EllipseFit {
    P centre;
    double angle = 0;  // radians, of the a axis
    double a = 0, b = 0;
    double error = 0;
};

EllipseFit FitEllipse(const std::vector<P>& r, double diagonal) {
    const Moments m = SecondMoments(r, 0, r.size());
    EllipseFit fit;
    fit.centre = m.centre;
    fit.angle = PrincipalDirection(m);
    // half plus and minus root are the variances along the two main axes. Points spread round an
    // ellipse have a variance of about a²/2 along the a axis, hence the factor 2: a circle of
    // radius 10 has sxx = syy = 50, root 0 and a = b = 10. The lower bounds keep the later
    // divisions away from zero.
    const double half = (m.sxx + m.syy) / 2;
    const double root = std::sqrt(std::max(0.0, half * half - (m.sxx * m.syy - m.sxy * m.sxy)));
    fit.a = std::sqrt(std::max(1e-12, 2 * (half + root)));
    fit.b = std::sqrt(std::max(1e-12, 2 * (half - root)));
    double sum = 0;
    for (P p : r) {
        const P d = Rotate(p - fit.centre, -fit.angle);
        const double rho = std::hypot(d.x / fit.a, d.y / fit.b);
        // The miss is measured along the ray from the centre, which meets the ellipse at d / rho.
        // With a = b = 10 and a point 12 away, rho is 1.2 and the miss is 2.
        sum += std::abs(1 - 1 / std::max(1e-6, rho)) * Len(d);
    }
    fit.error = sum / static_cast<double>(r.size()) / diagonal;
    return fit;
}

// A triangle's edge within 8° of horizontal is made level. When more than one is (a thin
// wedge), only the most nearly level one is: levelling them all would flatten the triangle.
std::vector<P> CleanTriangle(std::vector<P> q) {
    int flattest = -1;
    double best = 0;
    for (int k = 0; k < 3; ++k) {
        const P d = q[(k + 1) % 3] - q[k];
        const double off = std::atan2(std::abs(d.y), std::abs(d.x)) / kDegree;
        // The first edge chosen has to lie within 8 degrees; after that an edge must beat the best
        // one so far.
        if (flattest < 0 ? off <= 8 : off < best) {
            best = off;
            flattest = k;
        }
    }
    if (flattest >= 0) {
        P& a = q[flattest];
        P& b = q[(flattest + 1) % 3];
        // Both ends move to their mean height, so the middle of the edge stays where it was drawn.
        a.y = b.y = (a.y + b.y) / 2;
    }
    CloseRing(q);
    return q;
}

// Expects four corners and accepts angles from 70 to 110 degrees at each of them.
bool IsRectangular(const std::vector<P>& q) {
    for (size_t k = 0; k < 4; ++k)
        if (std::abs(VertexAngleP(q[(k + 3) % 4], q[k], q[(k + 1) % 4]) - 90) > 20) return false;
    return true;
}

// Finds one common direction for the four edges, then rebuilds the rectangle from averaged sides
// in that direction. Multiplying by 4 makes edges a quarter turn apart agree: 5, 95, 185 and 275
// degrees all become 20, and a quarter of that is 5 again. Long edges weigh more. The result lies
// within 45 degrees of 0, and SnapAngle makes it exactly 0 when it is within 8.
std::vector<P> CleanRectangle(const std::vector<P>& q) {
    double s = 0, c = 0;
    for (size_t k = 0; k < 4; ++k) {
        const P d = q[(k + 1) % 4] - q[k];
        const double phi = std::atan2(d.y, d.x), len = Len(d);
        s += len * std::sin(4 * phi);
        c += len * std::cos(4 * phi);
    }
    const double alpha = SnapAngle(0.25 * std::atan2(s, c) / kDegree, 90, 8) * kDegree;
    // Turned about the corners' mean rather than the origin, which keeps far-out strokes exact.
    const P m = Mean(q, 0, 4);
    double xs[4], ys[4];
    for (size_t k = 0; k < 4; ++k) {
        const P u = Rotate(q[k] - m, -alpha);
        xs[k] = u.x;
        ys[k] = u.y;
    }
    // In the turned frame the two smallest x values belong to the left side and the two largest to
    // the right, so sorting pairs the corners whichever one the hull began with.
    std::sort(xs, xs + 4);
    std::sort(ys, ys + 4);
    const double left = (xs[0] + xs[1]) / 2, right = (xs[2] + xs[3]) / 2;
    const double top = (ys[0] + ys[1]) / 2, bottom = (ys[2] + ys[3]) / 2;
    std::vector<P> out;
    for (P corner : {P{left, top}, P{right, top}, P{right, bottom}, P{left, bottom}})
        out.push_back(m + Rotate(corner, alpha));
    CloseRing(out);
    return out;
}

// Keeps the lengths of both diagonals and the mean of the corners, but lays the flatter diagonal
// exactly level and the other upright. RecogniseClosed calls it only when both are within 12
// degrees of an axis.
std::vector<P> CleanRhombus(const std::vector<P>& q) {
    const P m = Mean(q, 0, 4);
    const P d0 = q[2] - q[0], d1 = q[3] - q[1];
    const bool firstMoreLevel =
        std::atan2(std::abs(d0.y), std::abs(d0.x)) <= std::atan2(std::abs(d1.y), std::abs(d1.x));
    const double t = Len(firstMoreLevel ? d0 : d1) / 2, o = Len(firstMoreLevel ? d1 : d0) / 2;
    std::vector<P> out{{m.x, m.y - o}, {m.x + t, m.y}, {m.x, m.y + o}, {m.x - t, m.y}};
    CloseRing(out);
    return out;
}

// Gives 73 points: one every 5 degrees, and the first again to close the ring.
std::vector<P> EllipsePoints(P centre, double a, double b, double angle) {
    std::vector<P> out;
    for (int i = 0; i < 72; ++i) {
        const double t = i * kTwoPi / 72;
        out.push_back(centre + Rotate({a * std::cos(t), b * std::sin(t)}, angle));
    }
    CloseRing(out);
    return out;
}

// Tests run from the most specific outline to the least: triangle, four corners, then circle or
// ellipse. byWinding marks a stroke whose ends lie far apart but which turned far enough around
// mean to count as closed. out is written only for a recognised shape.
int RecogniseClosed(const std::vector<P>& points, P mean, double diagonal, bool byWinding, std::vector<P>& out) {
    // Equal spacing stops crowded input points from weighing more in the fits below.
    std::vector<P> r = ResampleP(points, 96);
    if (byWinding && !r.empty()) {
        // A stroke drawn round more than once: only its first turn counts.
        double turned = 0;
        size_t keep = 1;
        while (keep < r.size()) {
            const P a = r[keep - 1] - mean, b = r[keep] - mean;
            // Adds sizes without signs, unlike Turning, so small backward steps also use up the
            // one turn allowed.
            turned += std::abs(std::atan2(Cross(a, b), Dot(a, b)));
            if (turned > kTwoPi) break;
            ++keep;
        }
        r.resize(keep);
        // The cut can leave few points; spreading 96 over what remains keeps the fits as dense as
        // before.
        if (r.size() >= 12) r = ResampleP(r, 96);
    }
    const std::vector<P> hull = ConvexHullP(r);
    // A stroke that runs out and back along one line has no area and ends here.
    if (hull.size() < 3 || !(PolygonAreaP(hull) > 0)) return kShapeNone;
    const std::vector<P> q = SimplifyHull(hull);
    const double polygonError = PolygonError(r, q, diagonal);
    const EllipseFit ellipse = FitEllipse(r, diagonal);

    if (q.size() == 3 && polygonError < 0.045) {
        out = CleanTriangle(q);
        return kShapeTriangle;
    }
    // A four-cornered outline must also fit better than the ellipse; otherwise it goes on to the
    // round shapes below.
    if (q.size() == 4 && polygonError < 0.045 && ellipse.error > polygonError) {
        if (IsRectangular(q)) {
            out = CleanRectangle(q);
            return kShapeRectangle;
        }
        const P d0 = q[2] - q[0], d1 = q[3] - q[1];
        // Both diagonals have to be near an axis. Any other four-sided outline keeps its corners
        // as they are and becomes kShapeShape.
        if (OffMultiple(std::atan2(d0.y, d0.x), 90) <= 12 && OffMultiple(std::atan2(d1.y, d1.x), 90) <= 12) {
            out = CleanRhombus(q);
            return kShapeRhombus;
        }
        out = q;
        CloseRing(out);
        return kShapeShape;
    }
    // A stroke accepted for its winding has a wide gap or overlap, so it is allowed a larger
    // error.
    if (ellipse.error < (byWinding ? 0.075 : 0.06)) {
        const double a = ellipse.a, b = ellipse.b;
        // Half-axes of 50 and 44 differ by 12% and become a circle of radius 47; 50 and 42 differ
        // by 16% and stay an ellipse.
        if (std::abs(a - b) / std::max(a, b) < 0.15) {
            const double radius = (a + b) / 2;
            out = EllipsePoints(ellipse.centre, radius, radius, 0);
            return kShapeCircle;
        }
        out = EllipsePoints(ellipse.centre, a, b, SnapAngle(ellipse.angle / kDegree, 90, 10) * kDegree);
        return kShapeEllipse;
    }
    return kShapeNone;
}

// ---- Open strokes ----

std::vector<P> CleanLine(P first, P last) {
    const P d = last - first;
    const double angle = SnapAngle(std::atan2(d.y, d.x) / kDegree, 45, 5) * kDegree;
    return {first, first + P{std::cos(angle), std::sin(angle)} * Len(d)};
}

// A short leg from up-left at 45° down to the corner and a long one, 2.2 times as long, rising
// steeply to the right.
std::vector<P> CleanCheck(P corner, double s) {
    // 1.6401 is the length of (1, -1.3). The two legs total 3.2 s, and the callers divide the
    // drawn leg lengths by 3.2, so the total length is kept: legs of 40 and 120 give s = 50 and
    // new legs of 50 and 110.
    return {corner + P{-1, -1} * (s * kHalfSqrt2), corner, corner + P{1, -1.3} * (2.2 * s / 1.6401)};
}

// Accepts a stroke that reduces to exactly one corner. The limit of 3 is enough, because a fourth
// kept point already means no.
bool SimpleCheck(const std::vector<P>& points, double diagonal, std::vector<P>& out) {
    const std::vector<int> keys = RdpP(points, 0.09 * diagonal, 3);
    if (keys.size() != 3) return false;
    const P p0 = points[keys[0]], p1 = points[keys[1]], p2 = points[keys[2]];
    const double l = Len(p1 - p0), w = Len(p2 - p1);
    const double angle = VertexAngleP(p0, p1, p2);
    // The corner must lie below both ends and the second leg must go right. The first leg may lean
    // a little the wrong way, and the second must be 1.15 to 5 times as long.
    if (!(p1.y > p0.y && p2.y < p1.y && p2.x > p1.x && p1.x - p0.x > -0.35 * l && 1.15 * l < w && w < 5 * l &&
          angle > 45 && angle < 125))
        return false;
    out = CleanCheck(p1, (w + l) / 3.2);
    return true;
}

// A check drawn with a hook, a flick, a round corner or legs of about equal length: its corner
// is the lowest point on screen.
bool SloppyCheck(const std::vector<P>& points, double pathLength, std::vector<P>& out) {
    const size_t n = points.size();
    if (n < 4) return false;
    // Only inner points are candidates, so each leg has at least one segment. Of equally low
    // points the first wins.
    size_t k = 1;
    for (size_t i = 2; i + 1 < n; ++i)
        if (points[i].y > points[k].y) k = i;
    const P p0 = points.front(), pk = points[k], pl = points.back();
    const double e = Len(pk - p0), g = Len(pl - pk);
    if (e < 1e-6 || g < 1e-6) return false;
    const double angle = VertexAngleP(p0, pk, pl);
    const int ki = static_cast<int>(k), last = static_cast<int>(n - 1);
    // These limits allow legs of nearly equal length and a wider range of angles than SimpleCheck.
    // In exchange both legs must stay fairly straight, and the path may be at most 1.4 times the
    // two legs, which keeps out scribbles.
    if (!(pk.y - p0.y >= 0.3 * e && pl.y - pk.y <= -0.35 * g && pl.x - pk.x >= 0.15 * g && pk.x - p0.x >= -0.5 * e &&
          0.75 * e <= g && g <= 7 * e && angle >= 28 && angle <= 145 && DeviationP(points, 0, ki, p0, pk) <= 0.25 &&
          DeviationP(points, ki, last, pk, pl) <= 0.17 && pathLength <= 1.4 * (e + g)))
        return false;
    out = CleanCheck(pk, (e + g) / 3.2);
    return true;
}

// A bent line: the straight parts between its corners become exact lines and the corners are
// smoothed, keeping their radius.
bool Bend(const std::vector<P>& points, double zoom, double diagonal, std::vector<P>& out) {
    const double epsilon = std::max(5 / zoom, 0.05 * diagonal);
    const double h = 2.5 / zoom;
    const double tolerance = std::max(1.5 * h / 2.5, 0.22 * epsilon);
    const std::vector<int> keys = RdpP(points, epsilon, 6);
    if (keys.size() < 3 || keys.size() > 6) return false;
    const int n = static_cast<int>(points.size());
    std::vector<P> p = points;
    std::vector<int> run(points.size(), 0);  // which straight run holds a point, 0 for none
    int runs = 0;
    for (size_t s = 0; s + 1 < keys.size(); ++s) {
        const int i0 = keys[s], i1 = keys[s + 1];
        if (i1 - i0 - 1 <= 2) continue;
        const int trim = (i1 - i0 + 1) / 5;
        const int from = i0 + trim, to = i1 - trim + 1;
        const Moments m = SecondMoments(points, static_cast<size_t>(from), static_cast<size_t>(to));
        const double direction = PrincipalDirection(m);
        const P along{std::cos(direction), std::sin(direction)};
        const auto off = [&](int k) { return std::abs(Cross(along, points[k] - m.centre)); };
        const int mid = (i0 + i1) / 2;
        if (off(mid) > epsilon / 2 || run[mid] != 0) continue;
        int lo = mid, hi = mid;
        while (lo > 0 && run[lo - 1] == 0 && off(lo - 1) <= tolerance) --lo;
        while (hi < n - 1 && run[hi + 1] == 0 && off(hi + 1) <= tolerance) ++hi;
        const int pull = std::max(2, (hi - lo + 1) / 12);
        if (lo > 0) lo = std::min(lo + pull, mid);
        if (hi < n - 1) hi = std::max(hi - pull, mid);
        const auto project = [&](int k) { return m.centre + along * Dot(points[k] - m.centre, along); };
        if (Len(project(hi) - project(lo)) < 2 * epsilon) continue;
        ++runs;
        for (int k = lo; k <= hi; ++k) {
            p[k] = project(k);
            run[k] = runs;
        }
    }
    if (runs == 0) return false;
    for (int pass = 0; pass < 10; ++pass) {
        std::vector<P> next = p;
        for (int k = 1; k < n - 1; ++k)
            if (run[k] == 0) next[k] = p[k - 1] * 0.25 + p[k] * 0.5 + p[k + 1] * 0.25;
        p = std::move(next);
    }
    out.clear();
    for (int k = 0; k < n; ++k)
        if (run[k] == 0 || k == 0 || k == n - 1 || run[k - 1] != run[k] || run[k + 1] != run[k]) out.push_back(p[k]);
    return out.size() >= 3;
}

// The order matters: a tight line is taken first, then check and bend, and only a stroke that is
// neither may still pass as a line because its ends are nearly a path length apart. gap is the
// distance between the two ends.
int RecogniseOpen(const std::vector<P>& points, double zoom, double diagonal, double pathLength, double gap,
                  std::vector<P>& out) {
    const double straightness = gap / std::max(1e-6, pathLength);
    if (straightness > 0.94 && RdpP(points, std::max(3 / zoom, 0.035 * diagonal), 2).size() == 2) {
        out = CleanLine(points.front(), points.back());
        return kShapeLine;
    }
    if (SimpleCheck(points, diagonal, out) || SloppyCheck(points, pathLength, out)) return kShapeCheck;
    if (Bend(points, zoom, diagonal, out)) return kShapeBend;
    if (straightness > 0.94) {
        out = CleanLine(points.front(), points.back());
        return kShapeLine;
    }
    return kShapeNone;
}

}  // namespace

// The kind is used as an index, so the names must stay in the order of the kind constants, with
// kShapeBend last. Other values give an empty name.
const char* ShapeKindName(int kind) {
    static const char* const names[] = {"",        "Line",  "Ellipse", "Circle", "Triangle", "Rectangle",
                                        "Rhombus", "Shape", "Check",   "Cross",  "Bend"};
    return kind >= 0 && kind <= kShapeBend ? names[kind] : "";
}

int RecogniseShape(const std::vector<Vec2>& stroke, float zoom, std::vector<Vec2>& out) {
    if (&stroke == &out) {                       // cleaning a stroke in place: the copy outlives out.clear()
        const std::vector<Vec2> drawn = stroke;  // NOLINT(performance-unnecessary-copy-initialization)
        return RecogniseShape(drawn, zoom, out);
    }
    out.clear();
    if (stroke.size() < 6 || !std::isfinite(zoom) || !(zoom > 0) || !AllFinite(stroke)) return kShapeNone;
    const std::vector<P> points = ToPoints(stroke);
    P lo = points.front(), hi = points.front();
    for (P p : points) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    const double diagonal = Len(hi - lo);
    if (!(diagonal * zoom >= 24)) return kShapeNone;
    const double pathLength = PathLen(points);
    const double gap = Len(points.back() - points.front());
    const P mean = Mean(points, 0, points.size());

    int kind = kShapeNone;
    std::vector<P> clean;
    if (pathLength >= 1.6 * diagonal &&
        (gap <= 0.22 * diagonal || (gap <= 0.55 * diagonal && std::abs(Turning(points, mean)) > 0.8 * kTwoPi)))
        kind = RecogniseClosed(points, mean, diagonal, gap > 0.22 * diagonal, clean);
    else
        kind = RecogniseOpen(points, zoom, diagonal, pathLength, gap, clean);
    if (kind == kShapeNone || !ToVec2(clean, out)) {
        out.clear();
        return kShapeNone;
    }
    return kind;
}

// A looser test than the one for a line: the bulge stays under 12% of the chord and the path under
// 1.3 chords. first and last are set even when the answer is false, unless the stroke is too short
// or not finite.
bool IsStraightStroke(const std::vector<Vec2>& stroke, Vec2& first, Vec2& last) {
    if (stroke.size() < 2 || !AllFinite(stroke)) return false;
    first = stroke.front();
    last = stroke.back();
    const std::vector<P> points = ToPoints(stroke);
    const double chord = Len(points.back() - points.front());
    return chord >= 1e-6 &&
           DeviationP(points, 0, static_cast<int>(points.size()) - 1, points.front(), points.back()) < 0.12 &&
           PathLen(points) < 1.3 * chord;
}

// Solves a + r t = c + s u for the point where the strokes meet and replaces them with two equal
// diagonals at 45 degrees through it. diagonals holds the ends of one arm, then those of the
// other, and is left untouched on failure.
bool CrossOfTwoStrokes(Vec2 a, Vec2 b, Vec2 c, Vec2 d, Vec2 diagonals[4]) {
    if (!Finite(a) || !Finite(b) || !Finite(c) || !Finite(d)) return false;
    const P pa = ToP(a), r = ToP(b) - pa, pc = ToP(c), s = ToP(d) - pc;
    const double e = Len(r), g = Len(s);
    if (e < 1e-6 || g < 1e-6 || std::max(e, g) > 3 * std::min(e, g)) return false;
    const double cross = Cross(r, s);
    // The quotient is the sine of the angle between the strokes, so they must cross at 30 degrees
    // or more. This also keeps cross away from zero before the divisions below.
    if (std::abs(cross) / (e * g) < 0.5) return false;
    const double t = Cross(pc - pa, s) / cross;  // along a→b
    const double u = Cross(pc - pa, r) / cross;  // along c→d
    // The meeting point must lie well inside both strokes, so a T or an L does not become a cross.
    if (t < 0.12 || t > 0.88 || u < 0.12 || u > 0.88) return false;
    const P m = pa + r * t;
    // Each new arm has the mean length of the two strokes: 100 and 140 give k of about 42.4 and
    // arms of 120.
    const double k = (e + g) * 0.25 * kHalfSqrt2;
    std::vector<Vec2> x;
    if (!ToVec2({{m.x - k, m.y - k}, {m.x + k, m.y + k}, {m.x + k, m.y - k}, {m.x - k, m.y + k}}, x)) return false;
    std::copy(x.begin(), x.end(), diagonals);
    return true;
}

// A recognised line lends its cleaned ends; any other stroke is judged by the points as drawn.
bool CrossArmOfStroke(int kind, const std::vector<Vec2>& recognised, const std::vector<Vec2>& drawn, Vec2& a, Vec2& b) {
    if (kind == kShapeLine && recognised.size() == 2) {
        a = recognised[0];
        b = recognised[1];
        return true;
    }
    return IsStraightStroke(drawn, a, b);
}

// Pairs the new stroke with the one remembered from the call before. Only directly successive
// strokes can pair, because a stroke that makes no cross replaces the memory, and one that is no
// candidate clears it.
CrossStep NextCrossStep(CrossMemory& memory, bool rememberedItemExists, uint64_t newItemId, bool candidate, Vec2 a,
                        Vec2 b, double now) {
    CrossStep step;
    if (candidate && memory.valid && rememberedItemExists && memory.itemId != newItemId &&
        now - memory.time < kCrossWindow && CrossOfTwoStrokes(memory.a, memory.b, a, b, step.diagonals)) {
        step.makeCross = true;
        // Read before memory is reset, which would lose the id. The reset stops a third stroke
        // from using the same partner again.
        step.partnerId = memory.itemId;
        memory = {};
        return step;
    }
    memory = candidate ? CrossMemory{newItemId, a, b, now, true} : CrossMemory{};
    return step;
}

double PathLength(const std::vector<Vec2>& points) { return PathLen(ToPoints(points)); }

std::vector<Vec2> Resample(const std::vector<Vec2>& points, int n) {
    std::vector<Vec2> out;
    ToVec2(ResampleP(ToPoints(points), n), out);
    return out;
}

std::vector<int> RDP(const std::vector<Vec2>& points, double epsilon) { return RdpP(ToPoints(points), epsilon); }

double Deviation(const std::vector<Vec2>& points, int i, int j, Vec2 a, Vec2 b) {
    // Out-of-range indices are pulled inside the list. An empty list makes j -1, so no point is
    // measured.
    i = std::max(i, 0);
    j = std::min(j, static_cast<int>(points.size()) - 1);
    return DeviationP(ToPoints(points), i, j, ToP(a), ToP(b));
}

double VertexAngle(Vec2 a, Vec2 b, Vec2 c) { return VertexAngleP(ToP(a), ToP(b), ToP(c)); }

// step, tolerance and phi share one unit. With step 90 and tolerance 8, 93 becomes 90 and 100
// stays; a step that is not positive leaves phi unchanged.
double SnapAngle(double phi, double step, double tolerance) {
    if (!(step > 0)) return phi;
    const double nearest = std::round(phi / step) * step;
    return std::abs(phi - nearest) <= tolerance ? nearest : phi;
}

}  // namespace pinwall
