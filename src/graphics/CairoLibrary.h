// cairo, loaded the first time a picture is drawn or decoded rather than when the program
// starts: most documents have no picture, and loading the library with its own
// dependencies is a fixed cost of every run. Only this folder's sources include this
// header, and they call cairo through Cairo().
#pragma once

#include <cairo.h>

// Every cairo function the pictures use, by name.
#define RV_CAIRO_FUNCTIONS(X)                   \
  X(cairo_append_path)                          \
  X(cairo_arc)                                  \
  X(cairo_arc_negative)                         \
  X(cairo_clip)                                 \
  X(cairo_clip_extents)                         \
  X(cairo_close_path)                           \
  X(cairo_copy_path)                            \
  X(cairo_create)                               \
  X(cairo_curve_to)                             \
  X(cairo_destroy)                              \
  X(cairo_fill)                                 \
  X(cairo_fill_extents)                         \
  X(cairo_fill_preserve)                        \
  X(cairo_font_extents)                         \
  X(cairo_get_matrix)                           \
  X(cairo_get_source)                           \
  X(cairo_get_target)                           \
  X(cairo_image_surface_create)                 \
  X(cairo_image_surface_create_for_data)        \
  X(cairo_image_surface_create_from_png_stream) \
  X(cairo_image_surface_get_data)               \
  X(cairo_image_surface_get_format)             \
  X(cairo_image_surface_get_height)             \
  X(cairo_image_surface_get_stride)             \
  X(cairo_image_surface_get_width)              \
  X(cairo_line_to)                              \
  X(cairo_matrix_init)                          \
  X(cairo_matrix_init_identity)                 \
  X(cairo_matrix_init_scale)                    \
  X(cairo_matrix_invert)                        \
  X(cairo_matrix_multiply)                      \
  X(cairo_matrix_transform_point)               \
  X(cairo_matrix_translate)                     \
  X(cairo_move_to)                              \
  X(cairo_new_path)                             \
  X(cairo_new_sub_path)                         \
  X(cairo_paint)                                \
  X(cairo_paint_with_alpha)                     \
  X(cairo_path_destroy)                         \
  X(cairo_path_extents)                         \
  X(cairo_pattern_create_for_surface)           \
  X(cairo_pattern_destroy)                      \
  X(cairo_pattern_set_extend)                   \
  X(cairo_pattern_set_filter)                   \
  X(cairo_pattern_set_matrix)                   \
  X(cairo_recording_surface_create)             \
  X(cairo_recording_surface_ink_extents)        \
  X(cairo_rectangle)                            \
  X(cairo_region_copy)                          \
  X(cairo_region_create)                        \
  X(cairo_region_create_rectangle)              \
  X(cairo_region_destroy)                       \
  X(cairo_region_get_extents)                   \
  X(cairo_region_get_rectangle)                 \
  X(cairo_region_intersect)                     \
  X(cairo_region_intersect_rectangle)           \
  X(cairo_region_num_rectangles)                \
  X(cairo_region_subtract)                      \
  X(cairo_region_subtract_rectangle)            \
  X(cairo_region_translate)                     \
  X(cairo_region_union)                         \
  X(cairo_region_union_rectangle)               \
  X(cairo_region_xor)                           \
  X(cairo_restore)                              \
  X(cairo_rotate)                               \
  X(cairo_save)                                 \
  X(cairo_scale)                                \
  X(cairo_select_font_face)                     \
  X(cairo_set_antialias)                        \
  X(cairo_set_dash)                             \
  X(cairo_set_fill_rule)                        \
  X(cairo_set_font_size)                        \
  X(cairo_set_line_cap)                         \
  X(cairo_set_line_join)                        \
  X(cairo_set_line_width)                       \
  X(cairo_set_matrix)                           \
  X(cairo_set_miter_limit)                      \
  X(cairo_set_operator)                         \
  X(cairo_set_source)                           \
  X(cairo_set_source_rgb)                       \
  X(cairo_set_source_surface)                   \
  X(cairo_status)                               \
  X(cairo_stroke)                               \
  X(cairo_stroke_extents)                       \
  X(cairo_surface_destroy)                      \
  X(cairo_surface_flush)                        \
  X(cairo_surface_get_type)                     \
  X(cairo_surface_mark_dirty)                   \
  X(cairo_surface_status)                       \
  X(cairo_text_extents)                         \
  X(cairo_text_path)                            \
  X(cairo_translate)

// The functions of a loaded cairo, typed as cairo.h declares them.
struct TCairoLibrary {
#define RV_CAIRO_POINTER(Name) decltype(&::Name) Name = nullptr;
  RV_CAIRO_FUNCTIONS(RV_CAIRO_POINTER)
#undef RV_CAIRO_POINTER
};

// Loads the shared library FileName and looks up every function; false, with the
// functions left unset, when the library or one of them is missing.
bool LoadCairoLibrary(const char* FileName, TCairoLibrary& Library);

// The process's cairo, loaded once on first use; raises ERichDocError when it cannot be
// loaded, so that the picture at hand fails as a damaged one would.
const TCairoLibrary& Cairo();
