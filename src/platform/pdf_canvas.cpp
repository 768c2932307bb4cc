#include "platform/pdf_canvas.hpp"

#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <array>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/background_thread.hpp"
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

// One page as cairo draws it: its glyphs, their text and clusters (one cluster per character,
// so the text behind each glyph is exactly the character printed), and the spans of one grid
// each (a span is one cairo call).
struct Sheet {
  struct Span {
    double cell = 0;
    double line = 0;
    std::size_t glyph_end = 0;
    std::size_t text_end = 0;
  };
  PageSize size;
  std::vector<cairo_glyph_t> glyphs;
  std::vector<cairo_text_cluster_t> clusters;
  std::string text;
  std::vector<Span> spans;

  void clear() {
    glyphs.clear();
    clusters.clear();
    text.clear();
    spans.clear();
  }
};

}  // namespace

// cairo's work (drawing a page, writing the PDF) runs on a thread of the canvas's own, so the
// caller goes on reading the next page while the last is drawn. Pages pass to it through a
// short queue: a caller that runs ahead waits, so no more than a few pages are ever held.
// Only that thread calls cairo once the font is measured; the PDF bytes it makes are kept
// under the lock and handed to the sink on the caller's thread.
struct PdfCanvas::Impl {
  static constexpr std::size_t kQueued = 3;

  std::function<void(std::string_view)> sink;
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
  bool finished = false;  // the caller's view: no more pages are taken

  // Set before the drawing thread starts and only read after.
  // The glyph of each byte and the byte as UTF-8 (the text behind the glyph).
  std::array<unsigned long, 256> glyph{};
  std::array<std::string, 256> utf8;
  // The font's character advance, and the top and height of its vertical frame line, in ems:
  // a run's font is scaled so that one advance is one cell and the frame line fills the line
  // exactly (the calendar frames join up, whatever the pitch and line spacing).
  double advance = 0.6;
  double frame_top = -0.8;
  double frame_height = 1.0;

  // The drawing thread's own: the page size and font matrix now set.
  PageSize size;
  double set_cell = 0;
  double set_line = 0;

  // Shared, under the lock.
  std::mutex lock;
  std::condition_variable changed;
  std::deque<std::unique_ptr<Sheet>> queue;
  std::vector<std::unique_ptr<Sheet>> spare;  // drawn, kept for their buffers
  std::string made;                           // PDF bytes not yet handed to the sink
  bool ending = false;                        // the last page is queued: finish the PDF
  bool abandoned = false;                     // stop at once, nothing more is wanted
  std::string failure;                        // cairo's reason, once the PDF is finished
  std::thread worker;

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

  // The caller's side: a page's runs as glyphs, the runs of one grid in one span (one call of
  // cairo's).
  void lay_out(const PrintedPage& page, Sheet& sheet) const {
    sheet.size = page.size;
    for (const TextRun& run : page.runs) {
      if (run.text.empty()) continue;
      if (sheet.spans.empty() || run.cell != sheet.spans.back().cell || run.line != sheet.spans.back().line)
        sheet.spans.push_back(Sheet::Span{run.cell, run.line, 0, 0});
      const double baseline = run.line_top - frame_top * (run.line / frame_height);
      double x = run.x;
      for (const char c : run.text) {
        const auto b = static_cast<unsigned char>(c);
        sheet.glyphs.push_back(cairo_glyph_t{glyph[b], x, baseline});
        const std::string& u = utf8[b];
        sheet.text += u;
        sheet.clusters.push_back(cairo_text_cluster_t{static_cast<int>(u.size()), 1});
        x += run.cell;
      }
      sheet.spans.back().glyph_end = sheet.glyphs.size();
      sheet.spans.back().text_end = sheet.text.size();
    }
  }

  // The drawing thread's side.
  void set_grid(double cell, double line) {
    if (cell == set_cell && line == set_line) return;
    cairo_matrix_t m;
    cairo().cairo_matrix_init_scale(&m, cell / advance, line / frame_height);
    cairo().cairo_set_font_matrix(cr, &m);
    set_cell = cell;
    set_line = line;
  }

  void draw(const Sheet& sheet) {
    if (!(sheet.size == size)) {
      cairo().cairo_pdf_surface_set_size(surface, sheet.size.width, sheet.size.height);
      size = sheet.size;
    }
    std::size_t glyph_begin = 0;
    std::size_t text_begin = 0;
    for (const Sheet::Span& span : sheet.spans) {
      set_grid(span.cell, span.line);
      const auto n = static_cast<int>(span.glyph_end - glyph_begin);
      cairo().cairo_show_text_glyphs(cr, sheet.text.data() + text_begin,
                                     static_cast<int>(span.text_end - text_begin),
                                     sheet.glyphs.data() + glyph_begin, n,
                                     sheet.clusters.data() + glyph_begin, n, cairo_text_cluster_flags_t(0));
      glyph_begin = span.glyph_end;
      text_begin = span.text_end;
    }
    cairo().cairo_show_page(cr);
  }

  void end_pdf() {
    const cairo_status_t drawing = cairo().cairo_status(cr);
    cairo().cairo_destroy(cr);
    cr = nullptr;
    cairo().cairo_surface_finish(surface);
    const cairo_status_t s =
        drawing != CAIRO_STATUS_SUCCESS ? drawing : cairo().cairo_surface_status(surface);
    const std::lock_guard<std::mutex> held(lock);
    if (s != CAIRO_STATUS_SUCCESS) failure = cairo().cairo_status_to_string(s);
  }

  void run() {
    std::unique_lock<std::mutex> held(lock);
    for (;;) {
      changed.wait(held, [this] { return !queue.empty() || ending || abandoned; });
      if (abandoned) return;
      if (queue.empty()) {
        held.unlock();
        end_pdf();
        return;
      }
      std::unique_ptr<Sheet> sheet = std::move(queue.front());
      queue.pop_front();
      changed.notify_all();
      held.unlock();
      draw(*sheet);
      sheet->clear();
      held.lock();
      if (spare.size() < kQueued + 1) spare.push_back(std::move(sheet));
    }
  }

  // The PDF made so far goes to the sink (the caller's thread).
  void hand_over() {
    std::string bytes;
    {
      const std::lock_guard<std::mutex> held(lock);
      bytes.swap(made);
    }
    if (!bytes.empty()) sink(bytes);
  }
};

namespace {

cairo_status_t write_to_sink(void* closure, const unsigned char* data, unsigned int length) {
  auto* m = static_cast<PdfCanvas::Impl*>(closure);
  const std::lock_guard<std::mutex> held(m->lock);
  m->made.append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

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
  m.surface = cairo().cairo_pdf_surface_create_for_stream(write_to_sink, &m, first.width, first.height);
  cairo().cairo_pdf_surface_set_metadata(m.surface, CAIRO_PDF_METADATA_CREATOR, "ROSTELLA");
  m.cr = cairo().cairo_create(m.surface);
  m.measure_font();
  cairo().cairo_set_source_rgb(m.cr, 0, 0, 0);
  m.worker = start_background_thread([&m] { m.run(); });
}

PdfCanvas::~PdfCanvas() {
  Impl& m = *impl_;
  if (m.worker.joinable()) {
    {
      const std::lock_guard<std::mutex> held(m.lock);
      m.abandoned = true;
    }
    m.changed.notify_all();
    m.worker.join();
  }
  if (m.cr) cairo().cairo_destroy(m.cr);
  if (m.surface) cairo().cairo_surface_destroy(m.surface);
}

std::string PdfCanvas::unavailable() {
  return cairo().error;
}

void PdfCanvas::draw(const PrintedPage& page) {
  Impl& m = *impl_;
  if (m.finished) return;
  std::unique_ptr<Sheet> sheet;
  {
    const std::lock_guard<std::mutex> held(m.lock);
    if (!m.spare.empty()) {
      sheet = std::move(m.spare.back());
      m.spare.pop_back();
    }
  }
  if (!sheet) sheet = std::make_unique<Sheet>();
  m.lay_out(page, *sheet);
  {
    std::unique_lock<std::mutex> held(m.lock);
    m.changed.wait(held, [&m] { return m.queue.size() < Impl::kQueued; });
    m.queue.push_back(std::move(sheet));
  }
  m.changed.notify_all();
  ++pages_;
  m.hand_over();
}

std::string PdfCanvas::finish() {
  Impl& m = *impl_;
  if (!m.finished) {
    m.finished = true;
    {
      const std::lock_guard<std::mutex> held(m.lock);
      m.ending = true;
    }
    m.changed.notify_all();
    m.worker.join();
    m.hand_over();
  }
  if (!m.surface) return cairo().error;
  return m.failure;
}

}  // namespace rostella
