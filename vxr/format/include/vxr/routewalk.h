// The walk both VXR writers make over a route's visible stretches: LINE
// records along straight sections, ARC records along circular ones and one
// POLYS group per visible stretch of a clothoid, handed to the writer's own
// record output.
#pragma once
#include "drawing/planegeom.h"
#include "drawing/route.h"

class RouteRecords {
public:
    virtual ~RouteRecords() = default;
    // Each returns 0 when the record could not be written.
    virtual int Line(const PT& a, const PT& b) = 0;
    virtual int Arc(const ARC& arc) = 0;
    virtual int PolyStart() = 0;
    virtual int PolyPoint(const PT& p) = 0;
    virtual int PolyEnd() = 0;
};

// Writes the route (already transformed, and cut at the output rectangle
// when clipping) from its first to its last visible main point. A section
// that cannot be drawn (an arc whose radius cannot span it, a clothoid
// without points, an unknown kind) ends the route there. 0 when a record
// could not be written, else 1.
int WriteRouteStretches(const TRoute& route, RouteRecords& out);
