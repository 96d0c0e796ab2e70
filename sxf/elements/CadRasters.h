// The pasted raster converter: the image becomes a composite figure named
// "$$RASTER$$" and the file's name, holding the image's frame as one
// POLYLINE, placed on the sheet; the image file is copied beside the SXF file
// when the settings ask for it. The background raster (CadBackRaster, in
// CadElement.h) shares the copy and the frame.
#pragma once
#include <cstdint>
#include <string>

#include "elements/CadElement.h"

class CadRaster : public CadElement {
public:
    static constexpr size_t kNameField = 257;  // the record's file name field
    static constexpr size_t kNoteSize = 24;    // the raster note (extended data -5)

    using CadElement::CadElement;
    void Read(DBCB& h, const shape_rec& rec, int32_t record, PointSource source) override;
    void WriteSfigOrg(const AffineTransform& figure, const AffineTransform& uniform) override;
    void Write(const AffineTransform& figure, const AffineTransform& uniform, int32_t layer, int flag) override;

    std::string file;
    double scale_x = 1, scale_y = 1, dx = 0, dy = 0, rotation = 0;
    bool note_valid = false;
    int32_t note_dx = 0, note_dy = 0;
    double note_x = 0, note_y = 0;
};

// The image file's name and extension ("PHOTO.TIF" of "C:\IMAGES\PHOTO.TIF").
std::string RasterFileName(const std::string& path);
// Copies the image next to the destination SXF file as RASTER_COPY and
// COPY_MODE ask, asking before an existing file is replaced under mode 3.
void CopyRasterFile(SxfConverter& c, const std::string& file);
// Writes the "$$RASTER$$" definition of `file`; its name, or empty when the
// definition could not be written.
std::string WriteRasterFigure(SxfConverter& c, const std::string& file);
// The frame polyline of a raster (five points, closed) in the raster layer.
void WriteRasterFrame(SxfConverter& c, const sxfgeom::Point corners[4]);
