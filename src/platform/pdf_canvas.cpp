#include "platform/pdf_canvas.hpp"

#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <array>
#include <cstdlib>

#include "platform/cp437.hpp"
#include "platform/shared_library.hpp"

namespace rostella {

namespace {

// The functions of cairo the canvas uses, loaded when the first PDF is begun.
// clang-format off
#define CAIRO_FUNCTIONS(F)                \
  F(cairo_create)                         \
  F(cairo_debug_reset_static_data)        \
  F(cairo_destroy)                        \
  F(cairo_font_options_create)            \
  F(cairo_font_options_destroy)           \
  F(cairo_font_options_set_hint_metrics)  \
  F(cairo_font_options_set_hint_style)    \
  F(cairo_get_scaled_font)                \
  F(cairo_glyph_free)                     \
  F(cairo_matrix_init_scale)              \
  F(cairo_pdf_surface_create_for_stream)  \
  F(cairo_pdf_surface_set_metadata)       \
  F(cairo_pdf_surface_set_size)           \
  F(cairo_scaled_font_glyph_extents)      \
  F(cairo_scaled_font_text_to_glyphs)     \
  F(cairo_select_font_face)               \
  F(cairo_set_font_matrix)                \
  F(cairo_set_font_options)               \
  F(cairo_set_font_size)                  \
  F(cairo_set_source_rgb)                 \
  F(cairo_show_page)                      \
  F(cairo_show_text_glyphs)               \
  F(cairo_status)                         \
  F(cairo_status_to_string)               \
  F(cairo_surface_destroy)                \
  F(cairo_surface_finish)                 \
  F(cairo_surface_status)
// clang-format on
ROSTELLA_LIBRARY(Cairo, cairo, "libcairo.so.2", CAIRO_FUNCTIONS)

#if defined(__SANITIZE_ADDRESS__)
// fontconfig, which cairo loads for its fonts: only to give its caches back at exit.
#define FONTCONFIG_FUNCTIONS(F) F(FcFini)
ROSTELLA_LIBRARY(Fontconfig, fontconfig, "libfontconfig.so.1", FONTCONFIG_FUNCTIONS)

// cairo's font caches and fontconfig's configuration and patterns live until exit, and
// fontconfig links its patterns by offsets, not pointers, so the leak check of a sanitizer
// build cannot follow them and counts them as lost; matching those reports against
// suppressions at exit aborted the program now and then under load. That build frees them
// before its leak check runs (an exit handler registered after it runs before it), so that the
// check finds nothing of theirs and has no report to make.
void free_font_caches_at_exit() {
  static const bool registered = [] {
    return std::atexit([] {
             cairo().cairo_debug_reset_static_data();
             if (fontconfig().error.empty()) fontconfig().FcFini();
           }) == 0;
  }();
  (void)registered;
}
#else
void free_font_caches_at_exit() {}
#endif

// The one font of printed output: monospaced, with every glyph of code page 437 (the frames of
// the calendars, the accented letters).
constexpr const char* kFontFamily = "DejaVu Sans Mono";

cairo_status_t write_to_sink(void* closure, const unsigned char* data, unsigned int length) {
  auto* sink = static_cast<std::function<void(std::string_view)>*>(closure);
  (*sink)(std::string_view(reinterpret_cast<const char*>(data), length));
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

struct PdfCanvas::Impl {
  std::function<void(std::string_view)> sink;
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  PageSize size;
  bool finished = false;

  // The glyph of each byte and the byte as UTF-8 (the text behind the glyph).
  std::array<unsigned long, 256> glyph{};
  std::array<std::string, 256> utf8;
  // The font's character advance, and the top and height of its vertical frame line, in ems:
  // a run's font is scaled so that one advance is one cell and the frame line fills the line
  // exactly (the calendar frames join up, whatever the pitch and line spacing).
  double advance = 0.6;
  double frame_top = -0.8;
  double frame_height = 1.0;
  // The font matrix now set (a run of the same grid as the last keeps it).
  double set_cell = 0;
  double set_line = 0;

  std::vector<cairo_glyph_t> glyphs;
  std::vector<cairo_text_cluster_t> clusters;
  std::string text;

  void measure_font() {
    cairo().cairo_select_font_face(cr, kFontFamily, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_font_options_t* options = cairo().cairo_font_options_create();
    cairo().cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo().cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo().cairo_set_font_options(cr, options);
    cairo().cairo_font_options_destroy(options);
    constexpr double kSize = 1000;  // measured large, used in ems
    cairo().cairo_set_font_size(cr, kSize);
    cairo_scaled_font_t* font = cairo().cairo_get_scaled_font(cr);
    for (int b = 0; b < 256; ++b) {
      std::string u;
      append_utf8(u, b < 0x20 || b == 0x7F ? U' ' : cp437_to_unicode(static_cast<unsigned char>(b)));
      utf8[static_cast<std::size_t>(b)] = u;
      cairo_glyph_t* out = nullptr;
      int n = 0;
      if (cairo().cairo_scaled_font_text_to_glyphs(font, 0, 0, u.data(), static_cast<int>(u.size()), &out, &n,
                                                   nullptr, nullptr, nullptr) == CAIRO_STATUS_SUCCESS &&
          n == 1)
        glyph[static_cast<std::size_t>(b)] = out[0].index;
      cairo().cairo_glyph_free(out);
    }
    cairo_text_extents_t e;
    cairo_glyph_t g{glyph[' '], 0, 0};
    cairo().cairo_scaled_font_glyph_extents(font, &g, 1, &e);
    if (e.x_advance > 0) advance = e.x_advance / kSize;
    g.index = glyph[0xB3];  // the vertical frame line
    cairo().cairo_scaled_font_glyph_extents(font, &g, 1, &e);
    if (e.height > 0) {
      frame_top = e.y_bearing / kSize;
      frame_height = e.height / kSize;
    }
  }

  void set_grid(double cell, double line) {
    if (cell == set_cell && line == set_line) return;
    cairo_matrix_t m;
    cairo().cairo_matrix_init_scale(&m, cell / advance, line / frame_height);
    cairo().cairo_set_font_matrix(cr, &m);
    set_cell = cell;
    set_line = line;
  }

  // The runs of one grid go to cairo in one call: its cost is mostly by the call, not by glyph.
  void add_run(const TextRun& run) {
    if (!glyphs.empty() && (run.cell != set_cell || run.line != set_line)) show();
    set_grid(run.cell, run.line);
    const double baseline = run.line_top - frame_top * (run.line / frame_height);
    double x = run.x;
    for (const char c : run.text) {
      const auto b = static_cast<unsigned char>(c);
      glyphs.push_back(cairo_glyph_t{glyph[b], x, baseline});
      const std::string& u = utf8[b];
      text += u;
      clusters.push_back(cairo_text_cluster_t{static_cast<int>(u.size()), 1});
      x += run.cell;
    }
  }

  void show() {
    if (glyphs.empty()) return;
    cairo().cairo_show_text_glyphs(cr, text.data(), static_cast<int>(text.size()), glyphs.data(),
                                   static_cast<int>(glyphs.size()), clusters.data(),
                                   static_cast<int>(clusters.size()), cairo_text_cluster_flags_t(0));
    glyphs.clear();
    clusters.clear();
    text.clear();
  }
};

PdfCanvas::PdfCanvas(PageSize first, std::function<void(std::string_view)> sink)
    : impl_(std::make_unique<Impl>()) {
  Impl& m = *impl_;
  m.sink = std::move(sink);
  m.size = first;
  if (!cairo().error.empty()) {
    m.finished = true;  // nothing can be drawn; finish() says why
    return;
  }
  free_font_caches_at_exit();
  m.surface = cairo().cairo_pdf_surface_create_for_stream(write_to_sink, &m.sink, first.width, first.height);
  cairo().cairo_pdf_surface_set_metadata(m.surface, CAIRO_PDF_METADATA_CREATOR, "ROSTELLA");
  m.cr = cairo().cairo_create(m.surface);
  m.measure_font();
  cairo().cairo_set_source_rgb(m.cr, 0, 0, 0);
}

PdfCanvas::~PdfCanvas() {
  Impl& m = *impl_;
  if (m.cr) cairo().cairo_destroy(m.cr);
  if (m.surface) cairo().cairo_surface_destroy(m.surface);
}

std::string PdfCanvas::unavailable() {
  return cairo().error;
}

void PdfCanvas::draw(const PrintedPage& page) {
  Impl& m = *impl_;
  if (m.finished) return;
  if (!(page.size == m.size)) {
    cairo().cairo_pdf_surface_set_size(m.surface, page.size.width, page.size.height);
    m.size = page.size;
  }
  for (const TextRun& run : page.runs)
    if (!run.text.empty()) m.add_run(run);
  m.show();
  cairo().cairo_show_page(m.cr);
  ++pages_;
}

std::string PdfCanvas::finish() {
  Impl& m = *impl_;
  cairo_status_t drawing = CAIRO_STATUS_SUCCESS;
  if (!m.finished) {
    m.finished = true;
    drawing = cairo().cairo_status(m.cr);
    cairo().cairo_destroy(m.cr);
    m.cr = nullptr;
    cairo().cairo_surface_finish(m.surface);
  }
  if (!m.surface) return cairo().error;
  const cairo_status_t s =
      drawing != CAIRO_STATUS_SUCCESS ? drawing : cairo().cairo_surface_status(m.surface);
  return s == CAIRO_STATUS_SUCCESS ? std::string() : std::string(cairo().cairo_status_to_string(s));
}

}  // namespace rostella
