// Metafiles on the page: the frame that sizes a picture, the mapping of a Windows metafile
// onto it, and playing either format through TMfPlayer (records: MetafileWmf.cpp and
// MetafileEmf.cpp).
#include "Metafile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "CairoLibrary.h"
#include "MetafileRecords.h"
#include "platform/Limits.h"
#include "platform/Platform.h"

namespace {

TMfBudget FreshBudget() {
  TMfBudget b;
  b.Records = kMaxMetafileRecords;
  b.DecodedPixels = kMaxMetafileDecodedPixels;
  b.DrawArea = kMaxMetafileDrawArea;
  return b;
}

// ---- Frames and playing ---------------------------------------------------------------

// How a Windows metafile is put on the page: the frame, and the mapping onto it.
struct TWmfPlan {
  TWmfLayout Layout;
  double FrameW01 = 0, FrameH01 = 0;  // 0.01 mm
  int MapMode = 8;
  bool Locked = true;  // isotropic/anisotropic onto the frame
  double WinOrgX = 0, WinOrgY = 0, WinExtX = 1, WinExtY = 1;
  double FramePxW = 0, FramePxH = 0;  // reference pixels
  double InkX = 0, InkY = 0;          // fixed modes: the frame's corner in device pixels
};

void StartWmf(TMfPlayer& pl, const TWmfPlan& plan) {
  if (plan.Locked) {
    pl.LockViewport(0, 0, plan.FramePxW, plan.FramePxH);
    pl.SetMapMode(plan.MapMode);
    pl.SetWindowOrg(plan.WinOrgX, plan.WinOrgY);
    pl.SetWindowExt(plan.WinExtX, plan.WinExtY);
  } else {
    pl.LockViewport(0, 0, 1, 1);
    pl.SetMapMode(plan.MapMode);
  }
}

// Plays a Windows metafile onto cr through the device matrix, at the reference resolution,
// with a fresh budget.
void PlayWmfPlan(cairo_t* cr, const cairo_matrix_t& device, const std::string& bytes,
                 const TWmfPlan& plan) {
  TMfBudget budget = FreshBudget();
  const double ppmm = kRefPixelsPerInch / 25.4;
  std::unique_ptr<TMfPlayer> pl = MfCreatePlayer(cr, device, ppmm, ppmm, budget);
  StartWmf(*pl, plan);
  MfPlayWmf(bytes, plan.Layout, *pl, budget);
}

// The ink extents of a picture played with a mapping; false when nothing was drawn.
bool InkBounds(const std::string& bytes, const TWmfPlan& plan, double& x, double& y, double& w,
               double& h) {
  cairo_surface_t* rec = Cairo().cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
  cairo_t* cr = Cairo().cairo_create(rec);
  {
    cairo_matrix_t id;
    Cairo().cairo_matrix_init_identity(&id);
    PlayWmfPlan(cr, id, bytes, plan);
  }
  Cairo().cairo_destroy(cr);
  Cairo().cairo_recording_surface_ink_extents(rec, &x, &y, &w, &h);
  Cairo().cairo_surface_destroy(rec);
  return w > 0 && h > 0 && std::isfinite(w) && std::isfinite(h);
}

bool PlanWmf(const std::string& bytes, int mode, int32_t xExt, int32_t yExt, TWmfPlan& plan) {
  if (!MfParseWmf(bytes, plan.Layout)) return false;
  const TWmfLayout& lay = plan.Layout;
  const double pxPer01mm = kRefPixelsPerInch / 2540.0;
  if (lay.Placeable) {
    // The header's box, in logical units, with the units per inch.
    double inch = lay.Inch ? lay.Inch : 1440;
    plan.WinOrgX = lay.Left;
    plan.WinOrgY = lay.Top;
    plan.WinExtX = double(lay.Right) - lay.Left;
    plan.WinExtY = double(lay.Bottom) - lay.Top;
    plan.FrameW01 = std::fabs(plan.WinExtX) * 2540 / inch;
    plan.FrameH01 = std::fabs(plan.WinExtY) * 2540 / inch;
    plan.FramePxW = std::fabs(plan.WinExtX) * kRefPixelsPerInch / inch;
    plan.FramePxH = std::fabs(plan.WinExtY) * kRefPixelsPerInch / inch;
    if (plan.WinExtX == 0) plan.WinExtX = 1;
    if (plan.WinExtY == 0) plan.WinExtY = 1;
    return true;
  }
  if (mode < 1 || mode > 8) mode = 8;
  plan.MapMode = mode;
  if (mode >= 7) {
    bool hasOrg, hasExt;
    double ox = 0, oy = 0, ex = 1, ey = 1;
    MfScanWmfWindow(bytes, lay, hasOrg, ox, oy, hasExt, ex, ey);
    if (hasExt) {
      plan.WinOrgX = hasOrg ? ox : 0;
      plan.WinOrgY = hasOrg ? oy : 0;
      plan.WinExtX = ex;
      plan.WinExtY = ey;
    } else {
      // No window: the drawing's own extent, one logical unit a pixel.
      TWmfPlan probe = plan;
      probe.FramePxW = probe.FramePxH = 1;
      double x, y, w, h;
      if (InkBounds(bytes, probe, x, y, w, h)) {
        plan.WinOrgX = x;
        plan.WinOrgY = y;
        plan.WinExtX = w;
        plan.WinExtY = h;
      }
    }
    if (xExt > 0 && yExt > 0) {
      plan.FrameW01 = xExt;
      plan.FrameH01 = yExt;
      plan.FramePxW = xExt * pxPer01mm;
      plan.FramePxH = yExt * pxPer01mm;
    } else {
      plan.FramePxW = std::fabs(plan.WinExtX);
      plan.FramePxH = std::fabs(plan.WinExtY);
      plan.FrameW01 = plan.FramePxW / pxPer01mm;
      plan.FrameH01 = plan.FramePxH / pxPer01mm;
    }
    return true;
  }
  // Fixed mapping modes: the picture is as large as what it draws.
  plan.Locked = false;
  double x, y, w, h;
  if (InkBounds(bytes, plan, x, y, w, h)) {
    plan.InkX = x;
    plan.InkY = y;
    plan.FramePxW = w;
    plan.FramePxH = h;
    plan.FrameW01 = w / pxPer01mm;
    plan.FrameH01 = h / pxPer01mm;
  }
  return true;
}

bool FillInfo(double w01, double h01, bool enhanced, TRVMetafileInfo& info) {
  if (!(w01 >= 0 && h01 >= 0 && w01 < 2e9 && h01 < 2e9)) return false;
  info.FrameWidth01mm = int32_t(std::lround(w01));
  info.FrameHeight01mm = int32_t(std::lround(h01));
  info.Width = int32_t(std::lround(info.FrameWidth01mm * kRefPixelsPerInch / 2540.0));
  info.Height = int32_t(std::lround(info.FrameHeight01mm * kRefPixelsPerInch / 2540.0));
  info.Enhanced = enhanced;
  return true;
}

bool PlayPlannedWmf(const std::string& bytes, const TWmfPlan& plan, cairo_t* cr, int width,
                    int height) {
  if (!cr || Cairo().cairo_status(cr) != CAIRO_STATUS_SUCCESS) return false;
  if (width <= 0 || height <= 0 || !(plan.FramePxW > 0) || !(plan.FramePxH > 0)) return true;
  cairo_matrix_t d;
  Cairo().cairo_matrix_init_scale(&d, width / plan.FramePxW, height / plan.FramePxH);
  if (!plan.Locked) Cairo().cairo_matrix_translate(&d, -plan.InkX, -plan.InkY);
  Cairo().cairo_save(cr);
  PlayWmfPlan(cr, d, bytes, plan);
  Cairo().cairo_restore(cr);
  return true;
}

}  // namespace

bool RVMetafileGetInfo(const std::string& bytes, bool enhanced, TRVMetafileInfo& info) {
  if (enhanced) {
    TEmfHeader h;
    if (!MfParseEmf(bytes, h)) return false;
    double x, y, w, ht;
    if (h.FrameR > h.FrameL && h.FrameB > h.FrameT)
      return FillInfo(double(h.FrameR) - h.FrameL, double(h.FrameB) - h.FrameT, true, info);
    if (MfEmfFramePixels(h, x, y, w, ht))
      return FillInfo(w / h.DevPerMmX * 100, ht / h.DevPerMmY * 100, true, info);
    return FillInfo(0, 0, true, info);
  }
  return RVMetafileGetInfoWMF(bytes, 8, 0, 0, info) && ((info.Enhanced = false), true);
}

bool RVPlayMetafile(const std::string& bytes, bool enhanced, cairo_t* cr, int width, int height) {
  if (!enhanced) return RVPlayMetafileWMF(bytes, 8, 0, 0, cr, width, height);
  TEmfHeader h;
  if (!MfParseEmf(bytes, h)) return false;
  if (!cr || Cairo().cairo_status(cr) != CAIRO_STATUS_SUCCESS) return false;
  double fx, fy, fw, fh;
  if (width <= 0 || height <= 0 || !MfEmfFramePixels(h, fx, fy, fw, fh)) return true;
  cairo_matrix_t d;
  Cairo().cairo_matrix_init_scale(&d, width / fw, height / fh);
  Cairo().cairo_matrix_translate(&d, -fx, -fy);
  Cairo().cairo_save(cr);
  {
    TMfBudget budget = FreshBudget();
    std::unique_ptr<TMfPlayer> pl = MfCreatePlayer(cr, d, h.DevPerMmX, h.DevPerMmY, budget);
    MfPlayEmf(bytes, h, *pl, budget);
  }
  Cairo().cairo_restore(cr);
  return true;
}

bool RVMetafileGetInfoWMF(const std::string& bytes, int mappingMode, int32_t xExt01mm,
                          int32_t yExt01mm, TRVMetafileInfo& info) {
  TWmfPlan plan;
  if (!PlanWmf(bytes, mappingMode, xExt01mm, yExt01mm, plan)) return false;
  // The bits become an enhanced metafile.
  return FillInfo(plan.FrameW01, plan.FrameH01, true, info);
}

bool RVPlayMetafileWMF(const std::string& bytes, int mappingMode, int32_t xExt01mm,
                       int32_t yExt01mm, cairo_t* cr, int width, int height) {
  TWmfPlan plan;
  if (!PlanWmf(bytes, mappingMode, xExt01mm, yExt01mm, plan)) return false;
  return PlayPlannedWmf(bytes, plan, cr, width, height);
}

// Text goes through cairo's font selection, whose font configuration library keeps parsed
// configuration and font patterns for the life of the process and never frees some of it.
// Leak-checked builds of every program that links this library ignore leaks from inside it.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
