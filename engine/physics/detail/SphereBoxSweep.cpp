#include "engine/physics/detail/SphereBoxSweep.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::detail {

namespace {

// Worked in the box's axes and in double: the sweep's length and the course's coordinates can be
// large next to a ball's radius.
struct D3 {
    double v[3];
    double& operator[](int a) { return v[a]; }
    double operator[](int a) const { return v[a]; }
};

double Dot(const D3& a, const D3& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

/// The first root t >= 0 where |p + t v| reaches r (2D when `skip` names the axis left out), for a
/// start outside the circle or sphere; +inf when the path never gets there.
double FirstTouch(const D3& p, const D3& v, double r, int skip) {
    double a = 0, b = 0, c = -r * r;
    for (int k = 0; k < 3; ++k) {
        if (k == skip) continue;
        a += v[k] * v[k];
        b += p[k] * v[k];
        c += p[k] * p[k];
    }
    constexpr double NONE = std::numeric_limits<double>::infinity();
    if (a == 0 || b >= 0) return NONE;  // standing still or moving away
    const double disc = b * b - a * c;
    if (disc < 0) return NONE;
    // The nearer root, written so it does not cancel when the path is long.
    const double t = c / (-b + std::sqrt(disc));
    return std::max(t, 0.0);
}

/// The first touch of the centre's path o + t d with the capsule of radius r around the core's
/// edge along `axis` through the corner `corner` (its other two coordinates; the edge spans the
/// core along `axis`).
double EdgeTouch(const D3& o, const D3& d, const D3& corner, const D3& h, double r, int axis) {
    D3 p{{o[0] - corner[0], o[1] - corner[1], o[2] - corner[2]}};
    double best = std::numeric_limits<double>::infinity();
    const double side = FirstTouch(p, d, r, axis);
    if (side < best) {
        const double along = o[axis] + side * d[axis];
        if (along >= -h[axis] && along <= h[axis]) return side;
    }
    // Past either end of the edge it is the corner's sphere.
    for (double end : {-h[axis], h[axis]}) {
        D3 q = p;
        q[axis] = o[axis] - end;
        best = std::min(best, FirstTouch(q, d, r, -1));
    }
    return best;
}

}  // namespace

bool SweepSphereBox(const btVector3& from, const btVector3& to, btScalar radius, const btTransform& box,
                    const btVector3& core, btScalar margin, SphereBoxHit& hit) {
    const btMatrix3x3& basis = box.getBasis();
    const btVector3 localFrom = box.invXform(from);
    const btVector3 localMove = (to - from) * basis;
    D3 o, d, h;
    for (int a = 0; a < 3; ++a) {
        o[a] = localFrom[a];
        d[a] = localMove[a];
        h[a] = core[a];
    }
    const double r = double(radius) + double(margin);
    // Nothing below is sure to answer "no" to a value that is not a number.
    if (!std::isfinite(r + o[0] + o[1] + o[2] + d[0] + d[1] + d[2] + h[0] + h[1] + h[2])) return false;

    auto report = [&](double t, const D3& n, const D3& c) {
        hit.fraction = btScalar(t);
        hit.normal = basis * btVector3(btScalar(n[0]), btScalar(n[1]), btScalar(n[2]));
        hit.point = box * btVector3(btScalar(c[0] + n[0] * margin), btScalar(c[1] + n[1] * margin),
                                    btScalar(c[2] + n[2] * margin));
        return true;
    };
    // The core's point nearest to the centre at t, and the normal from it.
    auto touchAt = [&](double t) {
        D3 p, c, n;
        double len2 = 0;
        for (int a = 0; a < 3; ++a) {
            p[a] = o[a] + t * d[a];
            c[a] = std::clamp(p[a], -h[a], h[a]);
            n[a] = p[a] - c[a];
            len2 += n[a] * n[a];
        }
        const double inv = 1 / std::sqrt(len2);
        for (int a = 0; a < 3; ++a) n[a] *= inv;
        return report(t, n, c);
    };

    // Starting on or in the box.
    {
        D3 c, n{{0, 0, 0}};
        double len2 = 0;
        for (int a = 0; a < 3; ++a) {
            c[a] = std::clamp(o[a], -h[a], h[a]);
            len2 += (o[a] - c[a]) * (o[a] - c[a]);
        }
        if (len2 <= r * r) {
            if (len2 > 0) {
                const double inv = 1 / std::sqrt(len2);
                for (int a = 0; a < 3; ++a) n[a] = (o[a] - c[a]) * inv;
            } else {
                int out = 0;
                for (int a = 1; a < 3; ++a)
                    if (h[a] - std::abs(o[a]) < h[out] - std::abs(o[out])) out = a;
                n[out] = o[out] < 0 ? -1 : 1;
                c[out] = n[out] * h[out];
            }
            if (Dot(d, n) >= 0) return false;
            return report(0, n, c);
        }
    }

    // The core grown by r as a plain box: where the path enters it.
    double enter = -std::numeric_limits<double>::infinity(), exit = std::numeric_limits<double>::infinity();
    for (int a = 0; a < 3; ++a) {
        const double grown = h[a] + r;
        if (d[a] == 0) {
            if (std::abs(o[a]) > grown) return false;
            continue;
        }
        double t0 = (-grown - o[a]) / d[a], t1 = (grown - o[a]) / d[a];
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        exit = std::min(exit, t1);
        if (enter > exit) return false;
    }
    if (exit < 0 || enter > 1) return false;

    // Where it enters (or starts, when it starts inside the grown box's rounded-off parts), which
    // coordinates lie past the core: one is a face, two an edge, three a corner.
    const double t = std::max(enter, 0.0);
    D3 corner;
    int past = 0, inside = -1;
    for (int a = 0; a < 3; ++a) {
        const double q = o[a] + t * d[a];
        corner[a] = q < 0 ? -h[a] : h[a];
        if (std::abs(q) > h[a])
            ++past;
        else
            inside = a;
    }
    if (past <= 1) return touchAt(t);

    double first = std::numeric_limits<double>::infinity();
    if (past == 2) {
        first = EdgeTouch(o, d, corner, h, r, inside);
    } else {
        for (int axis = 0; axis < 3; ++axis) first = std::min(first, EdgeTouch(o, d, corner, h, r, axis));
    }
    if (!(first <= 1)) return false;
    return touchAt(first);
}

}  // namespace engine::detail
