// A sample host drawing for tests, demos and benchmarks: figures on page 1 of
// a type-1 drawing inside the rectangle (0,0)-(400,280).
#pragma once
#include <cstddef>

class ZUMEN;

enum class SampleKind {
    // Lines, arcs, circles, filled circles and polylines on layers 1-4 with
    // colours 0-5, solid: what a VXR reader reads back as it was written.
    Readable,
    // Those and points, arrows, rectangles, pie arcs, splines, a dashed line
    // and filled areas, some of them crossing the rectangle's edge.
    Everything,
    // Everything and texts with their decorations, a dimension text, two
    // symbols (one placed twice) and a plot mark with their definitions in
    // the symbol database, a special line, contour lines, a route and an
    // image of the binder folder named kSampleImage, placed whole and a part
    // of it cropped.
    Complete,
};

// The block of the complete sample's plot mark 3 (its symbol database
// gives the block the mark number 3 + 15).
constexpr unsigned short kSampleMarkBlock = 2;

// The image file the complete sample places (it lives in the binder folder).
constexpr const char* kSampleImage = "SAMPLE.BMP";

// Adds the sample's figures to the drawing's element store; returns the
// number of elements added.
size_t BuildSampleDrawing(ZUMEN& z, SampleKind kind);

// Adds the complete sample's symbol database to the drawing: symbols 1 and 2
// (definition blocks 256 and 257, 2 x 2 each) and plot mark 3 (block
// kSampleMarkBlock), the symbol bank the host's drawings carry. The complete
// sample adds it itself; a drawing that reads a file the sample was written
// to adds it first, so that the file's symbols and plot marks come back as
// references to it.
void AddSampleSymbolBank(ZUMEN& z);

// The host's plot marks 1 to 15 in its symbol database, as the current and
// VXR 1.01 generations read a file's MARK records into references: mark n
// is the definition block of reference n - 1, whose symbol database number
// is n + 15. Each draws the mark's shape at size 1 around its base point
// (dots, circles, bars, triangles, squares, diamonds and crosses). A mark
// the drawing already defines (the sample's mark 3) is kept as it is. A
// drawing that reads a file to write it again adds them first, so that its
// marks are written as marks of their numbers.
void AddHostPlotMarks(ZUMEN& z);

// Adds `count` figures: a seventh each of lines, arcs, circles, polylines of
// five vertices, texts, references to a symbol of the symbol database (its
// definition is added too) and contour lines of five points, in that order,
// spread over the rectangle (0,0)-(400,280).
size_t BuildBulkDrawing(ZUMEN& z, size_t count);
