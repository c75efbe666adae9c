// A full-screen redraw through the drawing context (one fill, 20 bitmaps,
// 50 lines, 20 rounded rectangles) and the expose handler's copy of the
// dirty rectangle to the window. Goal: a full redraw well inside one 20 ms
// pass (under 2 ms).
#include <benchmark/benchmark.h>

#include "LDisplay.h"
#include "MDC.h"

namespace {

// A 64 x 48 opaque image, as the panel's key bitmaps are.
void vMakeImage(MBitmap* bmp) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 64, 48);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 0.2, 0.4, 0.8);
  cairo_paint(cr);
  cairo_destroy(cr);
  bmp->m_Image.surface = s;
  bmp->m_Image.width = 64;
  bmp->m_Image.height = 48;
}

void vRedraw(MDC& dc, MBitmap& bmp) {
  MRect all = {0, 0, 799, 479};
  dc.FillSolidRect(&all, 146, 0);
  for (int i = 0; i < 20; ++i) {
    MRect dst = {(i % 5) * 160, (i / 5) * 120, (i % 5) * 160 + 159, (i / 5) * 120 + 119};
    dc.PutBitmap(&dst, &bmp, 0x50, 0, nullptr);
  }
  dc.m_u8PenColor = 0;
  for (int i = 0; i < 50; ++i) {
    dc.m_ptCurPos = {0, i * 9};
    dc.LineTo(799, 479 - i * 9, 0);
  }
  for (int i = 0; i < 20; ++i) {
    MRect rc = {(i % 5) * 160 + 10, (i / 5) * 120 + 70, (i % 5) * 160 + 150, (i / 5) * 120 + 110};
    dc.FillRoundRect(&rc, 8, 245, 0);
    dc.RoundRect(&rc, 8, 0);
  }
}

void BM_FullScreenRedraw(benchmark::State& state) {
  bPlatformCreateBackBuffer(800, 480);
  MBitmap bmp;
  vMakeImage(&bmp);
  MDC dc;
  dc.m_rcClip = {0, 0, 799, 479};
  dc.m_iPenWidth = 2;
  for (auto _ : state) {
    vRedraw(dc, bmp);
    LCDUpdateRectNeedUpdate(true);
  }
  vPlatformDestroyBackBuffer();
}
BENCHMARK(BM_FullScreenRedraw)->Unit(benchmark::kMillisecond);

// The expose handler's copy of a full dirty rectangle from the back buffer
// to the window (an image surface of the window's format stands in).
void BM_CopyDirtyRectToWindow(benchmark::State& state) {
  bPlatformCreateBackBuffer(800, 480);
  cairo_surface_t* window = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 800, 480);
  cairo_t* cr = cairo_create(window);
  LCDCls(146);  // cairo skips copying a back buffer it knows to be clear
  for (auto _ : state) {
    const LRect all = {0, 0, 799, 479};
    SetUpdateRect(&all);
    LRect rc;
    bLCDGetUpdateRect(&rc, true);
    cairo_set_source_surface(cr, ptGetBackBufferSurface(), 0, 0);
    cairo_rectangle(cr, rc.left, rc.top, rc.right - rc.left + 1, rc.bottom - rc.top + 1);
    cairo_fill(cr);
    cairo_surface_flush(window);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(window);
  vPlatformDestroyBackBuffer();
}
BENCHMARK(BM_CopyDirtyRectToWindow)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
