// The record player for Windows metafiles (placeable or bare) and enhanced metafiles.
// Pictures of these kinds are drawn by the filter itself onto a bitmap through cairo;
// bitmap records come out pixel-exact (nearest neighbour, exact placement).
#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>

struct TRVMetafileInfo {
  int32_t FrameWidth01mm, FrameHeight01mm;  // picture frame in 0.01 mm
  int32_t Width, Height;                    // nominal size in pixels at 96 ppi
  bool Enhanced;
};

// Frame size of a metafile in 0.01 mm and its nominal pixel size; false when unreadable.
// A Windows metafile without a placeable header is read as the bits of a
// \wmetafile8 picture without extents (see RVMetafileGetInfoWMF).
bool RVMetafileGetInfo(const std::string& bytes, bool enhanced, TRVMetafileInfo& info);

// Plays a Windows (placeable or not) or enhanced metafile onto the cairo context, scaled so
// the metafile's frame fills width x height pixels. False when the data is unreadable.
bool RVPlayMetafile(const std::string& bytes, bool enhanced, cairo_t* cr, int width, int height);

// Windows metafile bits as a \wmetafileN picture carries them, with the mapping mode N
// (1 to 8) and the extents \picw and \pich (0.01 mm). This is what turning the bits into an
// enhanced metafile answers: for the isotropic (7) and anisotropic (8) modes with positive
// extents the frame is the extents; otherwise it is the ink bounds of the picture under the
// mapping mode at 96 ppi (for modes 7 and 8, its window extent taken as pixels when set).
// A placeable header in front of the bits is accepted and then decides the frame.
// False when the bits are unreadable (the caller's "Invalid metafile").
bool RVMetafileGetInfoWMF(const std::string& bytes, int mappingMode, int32_t xExt01mm,
                          int32_t yExt01mm, TRVMetafileInfo& info);

// Plays such bits so that the frame RVMetafileGetInfoWMF answers fills width x height pixels.
bool RVPlayMetafileWMF(const std::string& bytes, int mappingMode, int32_t xExt01mm,
                       int32_t yExt01mm, cairo_t* cr, int width, int height);
