// Every window of the panel draws whole, in every language the resource
// blobs offer: each dialog template of the application's and the framework's
// blob as the template holds it (a template that a page of the page table
// shows is checked as that page shows it, with the texts its code sets), the
// home screen's layouts, the emergency edition's main window pages, message
// boxes, the keyboard and the numeric pads, drawn headless with the drawing
// observer set. These checks look at what each window drew:
//   text-fit   a text whose ink runs past its control's rectangle (cut off
//              whenever a window overlaps the text, drawn over its neighbours
//              otherwise), or whose wrapped lines run out of rows;
//   image-fit  an image that reaches past its control's rectangle, or is
//              wider or taller than it;
//   margin     a framed button's caption touching its frame (no free pixel
//              of the face between its ink and the frame line), or a text
//              in a field of its own (framed, or on a ground other than its
//              window's) touching the field's left edge;
//   overlap    a text drawn over an image of its own control (an image that
//              covers the whole control is its face, not an icon), two sibling
//              controls partly over each other, a control reaching out of its
//              window, or a control over its dialog's caption text;
//   contrast   a text of a shown, enabled control whose ink stands out from
//              its ground (as the screen shows both) by less than 4.5:1;
//   min-size   a text drawn in a smaller font than the one its kind of text
//              is given (the table NamedFonts).
// A fourth, behind-dialog, opens a message box over each window and checks
// that the window's pixels are its own drawing under the fading layer, and
// its own drawing again once the box has closed. The device search's
// progress dialog is also checked with the texts real runs against the
// simulator set (text-fit, one run per end of a search). Each combo box's
// drop list is opened by a tap and its rows checked as well (text-fit).
//
// Each check writes <build>/<check>/<code>.txt, one line per finding, and a
// screen of each window it flags (<build>/<check>/<code>/<window>.png). It
// fails on every finding that the known list (tests/pages/
// screen_checks_known.txt) does not hold.
//
// One language alone: ctest -R 'ScreenChecks.*/fr$', or VANTOR_FIT_LANG=fr
// (every other language skips). VANTOR_FIT_SCREENS=1 saves the screen of
// every window checked (<build>/fit-screens/<code>/<window>.png).
#include <cairo.h>
#include <gtest/gtest.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "BackBuffer.h"
#include "DevSearchDlg.h"
#include "HomeLayouts.h"
#include "LDisplay.h"
#include "MComboBox.h"
#include "MDC.h"
#include "MDialogTmplWnd.h"
#include "MKeybWnd.h"
#include "MMessageBox.h"
#include "MNumPad.h"
#include "MPropSheet.h"
#include "MResource.h"
#include "MSkin.h"
#include "MSkinableWnd.h"
#include "MSystemMgr.h"
#include "MTextCtrl.h"
#include "MTextLayout.h"
#include "MVarnixWnd.h"
#include "MWndList.h"
#include "MdimoraWnd.h"
#include "PageFixture.h"
#include "PageTable.h"
#include "RcCompiler.h"

namespace {

bool Has(const std::vector<std::string>& v, const std::string& s) {
  for (const std::string& x : v)
    if (x == s) return true;
  return false;
}

// The languages of either blob, the framework's order first.
std::vector<std::string> AllLanguages() {
  std::vector<std::string> all = BlobLanguages("framework");
  for (const std::string& c : BlobLanguages("application"))
    if (!Has(all, c)) all.push_back(c);
  return all;
}

// The ids of the dialog templates a blob holds in the language (or in every
// language), in record order.
std::vector<u16> TemplateIds(const u8* blob, int lang) {
  std::vector<u16> ids;
  tagMRESREC r{};
  while (MfwNextResource(blob, &r)) {
    if (r.u16Type != MRT_DIALOG || (r.u8Language != lang && r.u8Language != MFW_LANG_ANY)) continue;
    if (std::find(ids.begin(), ids.end(), r.u16Id) == ids.end()) ids.push_back(r.u16Id);
  }
  return ids;
}

std::string ToUtf8(const u8* text, const char* codePage) {
  std::string in(reinterpret_cast<const char*>(text));
  if (!codePage) return in;
  iconv_t cd = iconv_open("UTF-8", codePage);
  if (cd == reinterpret_cast<iconv_t>(-1)) return in;
  std::string out(in.size() * 4 + 1, '\0');
  char* src = in.data();
  char* dst = out.data();
  size_t left = in.size(), room = out.size();
  const size_t r = iconv(cd, &src, &left, &dst, &room);
  iconv_close(cd);
  if (r == static_cast<size_t>(-1)) return in;
  out.resize(out.size() - room);
  return out;
}

const char* ClassName(u16 cls) {
  switch (cls) {
    case MFW_CLASS_STATICTEXT:
      return "text";
    case MFW_CLASS_EDITTEXT:
      return "edit text";
    case MFW_CLASS_BUTTON:
      return "button";
    case MFW_CLASS_LIST:
      return "list";
    case MFW_CLASS_CHECKBOX:
      return "check box";
    case MFW_CLASS_VALUE:
      return "value";
    case MFW_CLASS_COMBO:
      return "combo box";
    case MFW_CLASS_DIALOG:
      return "dialog";
    case MFW_CLASS_MESSAGEBOX:
      return "message box";
    case MFW_CLASS_PROPSHEET:
      return "sheet";
    default:
      return "window";
  }
}

bool Inside(const MRect& inner, const MRect& outer) {
  return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
         inner.bottom <= outer.bottom;
}

// Edges inclusive: the two rectangles share at least one pixel.
bool Meet(const MRect& a, const MRect& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

std::string RectText(const MRect& r) {
  std::ostringstream s;
  s << r.left << "," << r.top << "-" << r.right << "," << r.bottom;
  return s.str();
}

// A window wider than the screen, placed centred as a stand-alone page, has
// its own texts cut by the screen, not by their rectangle: the panel shows
// such pages embedded in a sheet at the screen's left edge.
bool OffScreenPlacement(const tagMTEXTFIT& f) {
  if (f.bLinesCut || !f.pWnd) return false;
  const MRect screen{0, 0, 799, 479};
  const MRect& w = f.pWnd->m_rcWindow;
  return !Inside(w, screen) && Inside(f.rcInk, w);
}

// One text or image drawn while a window was checked.
struct Drawn {
  tagMTEXTFIT fit;
  std::string utf8;  // a text's, one line (a line break shows as \n)
  u16 ctrlId;        // the id of the window whose context drew it
  std::string ctrlClass;
};

// One thing a check found wrong.
struct Finding {
  std::string check;  // text-fit, image-fit, overlap, behind-dialog
  std::string where;  // "template 3010", "page 3010 system page", "home layout 2"
  u16 windowId;       // the id of the window checked
  u16 ctrlId;         // the control the finding is about
  std::string text;   // the text concerned, if any
  std::string what;   // the finding in words
};

// The observer's collection: reports arrive only while a window is checked.
struct Collector {
  const char* codePage = nullptr;
  bool active = false;
  std::vector<Drawn> drawn;
};
Collector g_draw;

void OnDrawn(const tagMTEXTFIT* f) {
  if (!g_draw.active) return;
  Drawn d{*f, "", 0, "window"};
  if (f->u8Kind == MFW_FIT_TEXT && f->pu8Text)
    for (char c : ToUtf8(f->pu8Text, g_draw.codePage))
      d.utf8 += c == '\n' ? std::string("\\n") : std::string(1, c);
  if (f->pWnd) {
    d.ctrlId = f->pWnd->m_u16Id;
    d.ctrlClass = ClassName(f->pWnd->m_u16ClassCode);
  }
  d.fit.pu8Text = nullptr;  // the drawn buffer may not outlive the draw
  g_draw.drawn.push_back(d);
}

std::string TextFitWhat(const Drawn& d) {
  std::ostringstream s;
  const MRect& a = d.fit.rcAvail;
  s << "control " << d.ctrlId << " (" << d.ctrlClass << ")  ";
  if (d.fit.bLinesCut) {
    s << "needs " << d.fit.i32NeedHeight << " px high, has " << a.bottom - a.top;
  } else {
    const MRect& ink = d.fit.rcInk;
    s << d.fit.i32NeedWidth << " px wide, has " << a.right - a.left + 1;
    if (ink.left < a.left) s << ", " << a.left - ink.left << " px past the left edge";
    if (ink.right > a.right) s << ", " << ink.right - a.right << " px past the right edge";
    if (ink.top < a.top) s << ", " << a.top - ink.top << " px past the top edge";
    if (ink.bottom > a.bottom) s << ", " << ink.bottom - a.bottom << " px past the bottom edge";
    s << " (ink " << RectText(ink) << " in " << RectText(a) << ")";
  }
  return s.str();
}

std::string ImageFitWhat(const Drawn& d) {
  std::ostringstream s;
  const MRect& a = d.fit.rcAvail;
  s << "control " << d.ctrlId << " (" << d.ctrlClass << ")  image " << d.fit.i32NeedWidth << "x"
    << d.fit.i32NeedHeight << " at " << RectText(d.fit.rcInk) << ", control " << RectText(a);
  if (d.fit.i32NeedWidth > a.right - a.left + 1) s << ", wider than the control";
  if (d.fit.i32NeedHeight > a.bottom - a.top + 1) s << ", taller than the control";
  return s.str();
}

// The windows of a branch, depth first, without the modal windows lying on
// top of it.
void Branch(MWLElem* first, std::vector<MWLElem*>& out) {
  for (MWLElem* e = first; e; e = e->m_pNext) {
    if (!e->m_pWnd->IsWindowVisible() || theSystem.bIsSysModal(e->m_pWnd)) continue;
    out.push_back(e);
    Branch(e->m_pFirstChild, out);
  }
}

// A page's key that its page lays in the main window's footer bar, wholly
// outside the page, between the footer's own keys: the colour-scene page's
// strip number sits between the main window's arrow keys. It lies inside the
// window checked, below every window of the branch but its own ancestors, and
// meets no other window of the branch and no key of the checked window's
// skin, so nothing else is drawn where it is.
bool bLaidInFooter(MWnd& top, const std::vector<MWLElem*>& all, MWLElem* parent, MWnd* k) {
  const MRect& r = k->m_rcWindow;
  const MRect& pr = parent->m_pWnd->m_rcWindow;
  if (Meet(r, pr) || r.top <= pr.bottom || !Inside(r, top.m_rcWindow)) return false;
  std::set<MWnd*> ancestors;
  for (MWnd* w = parent->m_pWnd; w; w = w->m_pParent) ancestors.insert(w);
  for (MWLElem* e : all)
    if (e->m_pWnd != k && !ancestors.count(e->m_pWnd) && Meet(r, e->m_pWnd->m_rcWindow)) return false;
  if (auto* skinned = dynamic_cast<MSkinableWnd*>(&top))
    if (MSkin* skin = skinned->GetSkin())
      for (MSkinableCtrl* c = skin->GetFirstControl(); c; c = skin->GetNextControl(c))
        if (c->bIsUsed() && (c->m_u32Style & MSKC_VISIBLE) && Meet(r, c->m_rcRect)) return false;
  return true;
}

// ---- legibility ---------------------------------------------------------------------

// The relative luminance of a 0xRRGGBB colour, and the contrast of two
// colours ((lighter + 0.05) / (darker + 0.05), 1 to 21).
double Luminance(u32 rgb) {
  auto lin = [](u32 c) {
    const double v = c / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * lin(rgb >> 16 & 0xFF) + 0.7152 * lin(rgb >> 8 & 0xFF) + 0.0722 * lin(rgb & 0xFF);
}
double Contrast(u32 a, u32 b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
const double kMinContrast = 4.5;

// Texts that must be legible whatever the known list holds, by window and
// control: their small print and pale texts were mended (the emergency
// features' prolong time, the extended test times' weekdays, the test
// protocol's list with its headings, the sequence editor's load and save,
// the colour scene page's scene keys S0-S15 and its strip number, and the
// colour page's target). They are checked also where a label that takes no
// tap is drawn as a disabled control (the strip number).
const std::set<std::pair<u16, u16>> kLegibleTexts = {
    {284, 1220}, {926, 1200}, {926, 1201}, {926, 1202}, {926, 1203}, {926, 1204}, {926, 1205},
    {947, 1199}, {261, 1024}, {261, 1283}, {124, 114},  {124, 120},  {124, 121},  {124, 122},
    {124, 123},  {124, 124},  {124, 125},  {124, 126},  {124, 127},  {124, 128},  {124, 129},
    {124, 130},  {124, 131},  {124, 132},  {124, 133},  {124, 134},  {124, 135},  {124, 5300}};

// Whether the text's window and every parent up to the window checked are
// shown and enabled: a disabled control's grey text is not meant to be read.
bool bShownActive(MWnd* w, MWnd& top, bool enabledToo = true) {
  for (MWnd* p = w; p; p = p->m_pParent) {
    if (!p->IsWindowVisible() || (enabledToo && !p->IsWindowEnabled())) return false;
    if (p == &top) return true;
  }
  return false;
}

// The ground and the ink of a text as the screen shows it: the ground is
// the colour most of the ring of pixels just outside its ink holds (the
// ink's box touches every outer glyph pixel, so the ring is ground only);
// the ink is, of the colours inside that are not the ground, the one that
// stands out most from it among those covering a fair share (a ground of
// several shades leaves only small shares of each).
bool bInkAndGround(const MRect& ink, u32* inkRgb, u32* groundRgb) {
  const MRect screen{0, 0, 799, 479};
  if (ink.left < 1 || ink.top < 1 || ink.right > screen.right - 1 || ink.bottom > screen.bottom - 1)
    return false;
  std::map<u32, int> ring, inside;
  for (int x = ink.left - 1; x <= ink.right + 1; ++x) {
    ++ring[BackBufferPixel(x, ink.top - 1)];
    ++ring[BackBufferPixel(x, ink.bottom + 1)];
  }
  for (int y = ink.top; y <= ink.bottom; ++y) {
    ++ring[BackBufferPixel(ink.left - 1, y)];
    ++ring[BackBufferPixel(ink.right + 1, y)];
  }
  u32 ground = 0;
  int most = -1;
  for (const auto& [c, n] : ring)
    if (n > most) most = n, ground = c;
  for (int y = ink.top; y <= ink.bottom; ++y)
    for (int x = ink.left; x <= ink.right; ++x) {
      const u32 c = BackBufferPixel(x, y);
      if (c != ground) ++inside[c];
    }
  int top = 0;
  for (const auto& [c, n] : inside) top = std::max(top, n);
  if (!top) return false;
  double best = 0;
  for (const auto& [c, n] : inside)
    if (n * 4 >= top && Contrast(c, ground) > best) best = Contrast(c, ground), *inkRgb = c;
  *groundRgb = ground;
  return true;
}

// The texts whose font a Part names, by the window checked and the control
// that draws them (or the control whose drop list it is): none of them may
// be drawn in a smaller font than that.
struct NamedFont {
  u16 windowId;
  std::vector<u16> ctrls;
  int font;
  const char* what;
};
std::vector<NamedFont>& NamedFonts() {
  static std::vector<NamedFont> named = {
      {284, {1220}, 12, "the prolong time rows"},
      {284, {1222, 1223}, 10, "the prolong and rest labels"},
      {926, {1200, 1201, 1202, 1203, 1204, 1205}, 12, "the weekday rows"},
      {926, {1214, 1215, 1216, 1217, 1218, 1219}, 10, "the group labels"},
      {261, {1158}, 10, "the title"},
      {261, {1168}, 7, "the (hh:mm) label"},
  };
  return named;
}
// The height a font id draws with in the language the system shows.
int FontHeight(int font) {
  MDC dc;
  dc.SetFont(font);
  return dc.GetTextHeight();
}

void EvaluateLegibility(MWnd& wnd, const std::string& where, u16 id, std::vector<Finding>& out) {
  std::set<std::string> seen;
  for (const Drawn& d : g_draw.drawn) {
    if (d.fit.u8Kind != MFW_FIT_TEXT || !d.fit.pWnd) continue;
    const bool legible = kLegibleTexts.count({id, d.ctrlId}) != 0;
    if (!bShownActive(d.fit.pWnd, wnd, !legible)) continue;
    const std::string key = d.utf8 + RectText(d.fit.rcInk);
    if (!seen.insert(key).second) continue;
    // The control the text belongs to: a drop list's, its combo box.
    MWnd* owner = d.fit.pWnd;
    if (dynamic_cast<MListCtrl*>(owner) && dynamic_cast<MComboBox*>(owner->m_pParent))
      owner = owner->m_pParent;
    for (const NamedFont& n : NamedFonts()) {
      if (n.windowId != id || std::find(n.ctrls.begin(), n.ctrls.end(), owner->m_u16Id) == n.ctrls.end())
        continue;
      if (FontHeight(d.fit.i32Font) >= FontHeight(n.font)) continue;
      out.push_back({"min-size", where, id, owner->m_u16Id, d.utf8,
                     "control " + std::to_string(owner->m_u16Id) + " (" + d.ctrlClass + ")  " + n.what +
                         " in font " + std::to_string(d.fit.i32Font) + ", named font " +
                         std::to_string(n.font)});
    }
    u32 ink = 0, ground = 0;
    if (!bInkAndGround(d.fit.rcInk, &ink, &ground)) continue;
    const double c = Contrast(ink, ground);
    if (c >= kMinContrast) continue;
    char what[160];
    std::snprintf(what, sizeof what, "control %u (%s)  contrast %.1f:1 of %06X on %06X at %s",
                  static_cast<unsigned>(d.ctrlId), d.ctrlClass.c_str(), c, static_cast<unsigned>(ink),
                  static_cast<unsigned>(ground), RectText(d.fit.rcInk).c_str());
    out.push_back({"contrast", where, id, d.ctrlId, d.utf8, what});
  }
}

// What the window checked and its branch drew, against the three drawing
// checks.
void Evaluate(MWnd& wnd, const std::string& where, u16 id, std::vector<Finding>& out) {
  for (const Drawn& d : g_draw.drawn) {
    if (d.fit.bFits) continue;
    if (d.fit.u8Kind == MFW_FIT_TEXT && !OffScreenPlacement(d.fit))
      out.push_back({"text-fit", where, id, d.ctrlId, d.utf8, TextFitWhat(d)});
    if (d.fit.u8Kind == MFW_FIT_IMAGE) out.push_back({"image-fit", where, id, d.ctrlId, "", ImageFitWhat(d)});
  }
  // A framed button's caption touching its frame: its ink keeps a pixel
  // of the face free inside the frame line on every side.
  for (const Drawn& d : g_draw.drawn) {
    auto* b = dynamic_cast<MButton*>(d.fit.pWnd);
    if (d.fit.u8Kind != MFW_FIT_TEXT || !b || (b->m_u32Style & MWS_NOBORDER) || !d.fit.bFits) continue;
    const MRect& w = b->m_rcWindow;
    const MRect& ink = d.fit.rcInk;
    const int m = 1 + std::max(1, static_cast<int>(b->m_i32BorderWidth));
    if (!Inside(ink, w)) continue;  // drawn before the button moved away
    if (ink.left >= w.left + m && ink.right <= w.right - m && ink.top >= w.top + m &&
        ink.bottom <= w.bottom - m)
      continue;
    out.push_back({"margin", where, id, d.ctrlId, d.utf8,
                   "control " + std::to_string(d.ctrlId) + " (" + d.ctrlClass + ")  text at " +
                       RectText(ink) + " touches the frame of " + RectText(w)});
  }
  // A text in a field of its own (framed, or on a ground other than its
  // window's) keeps a pixel of the field free between the field's left edge
  // (or frame line) and its ink.
  for (const Drawn& d : g_draw.drawn) {
    auto* t = dynamic_cast<MTextCtrl*>(d.fit.pWnd);
    if (d.fit.u8Kind != MFW_FIT_TEXT || !t || !t->m_pParent || !d.fit.bFits) continue;
    const bool framed = t->m_bEditable || !(t->m_u32Style & MWS_NOBORDER);
    if (!framed && t->m_u8BackgroundColor == t->m_pParent->m_u8BackgroundColor) continue;
    const MRect& w = t->m_rcWindow;
    const MRect& ink = d.fit.rcInk;
    if (!Inside(ink, w) || ink.left >= w.left + 2) continue;
    out.push_back({"margin", where, id, d.ctrlId, d.utf8,
                   "control " + std::to_string(d.ctrlId) + " (" + d.ctrlClass + ")  text at " +
                       RectText(ink) + " touches the left edge of its field " + RectText(w)});
  }
  // A text over an icon of its own control: the same window, the same
  // control rectangle.
  for (const Drawn& t : g_draw.drawn) {
    if (t.fit.u8Kind != MFW_FIT_TEXT) continue;
    // A sheet's card strip (the framework's sheet and the windows built on
    // it, such as the colour picker's cards) lays each card's text over the
    // card's tile images and beside the slanted edge images of its
    // neighbours by design.
    if (dynamic_cast<MPropSheet*>(t.fit.pWnd)) continue;
    for (const Drawn& i : g_draw.drawn) {
      if (i.fit.u8Kind != MFW_FIT_IMAGE || i.fit.pWnd != t.fit.pWnd) continue;
      const MRect& a = t.fit.rcAvail;
      if (std::memcmp(&a, &i.fit.rcAvail, sizeof a) != 0) continue;
      // The control's face (an image as large as the control, give or take
      // the rectangle's inclusive right and bottom edge).
      const MRect& im = i.fit.rcInk;
      if (im.left <= a.left + 1 && im.top <= a.top + 1 && im.right >= a.right - 1 &&
          im.bottom >= a.bottom - 1)
        continue;
      // A plate a dialog draws itself and writes its label on, the label
      // wholly on the plate: the time line's event and selector icons with
      // their scene names, the white address displays with their address.
      // A dialog is not a control with a caption and an icon; its own
      // drawing lays such plates under their labels on purpose.
      if (dynamic_cast<MDialog*>(t.fit.pWnd) && Inside(t.fit.rcInk, im)) continue;
      if (!Meet(t.fit.rcInk, i.fit.rcInk)) continue;
      out.push_back({"overlap", where, id, t.ctrlId, t.utf8,
                     "control " + std::to_string(t.ctrlId) + " (" + t.ctrlClass + ")  text at " +
                         RectText(t.fit.rcInk) + " drawn over its image at " + RectText(i.fit.rcInk)});
      break;
    }
  }
  // Sibling controls partly over each other (one wholly inside the other is
  // a deliberate layer: a frame, a picture under its labels).
  std::vector<MWLElem*> all;
  if (MWLElem* root = theSystem.GetWndList()->FindWindow(&wnd)) {
    all.push_back(root);
    Branch(root->m_pFirstChild, all);
  }
  for (MWLElem* parent : all) {
    std::vector<MWnd*> kids;
    for (MWLElem* c = parent->m_pFirstChild; c; c = c->m_pNext)
      if (c->m_pWnd->IsWindowVisible() && !theSystem.bIsSysModal(c->m_pWnd)) kids.push_back(c->m_pWnd);
    for (size_t i = 0; i < kids.size(); ++i)
      for (size_t j = i + 1; j < kids.size(); ++j) {
        const MRect &a = kids[i]->m_rcWindow, &b = kids[j]->m_rcWindow;
        const bool cross = std::max(a.left, b.left) < std::min(a.right, b.right) &&
                           std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
        if (!cross || Inside(a, b) || Inside(b, a)) continue;
        out.push_back({"overlap", where, id, kids[i]->m_u16Id, "",
                       "controls " + std::to_string(kids[i]->m_u16Id) + " at " + RectText(a) + " and " +
                           std::to_string(kids[j]->m_u16Id) + " at " + RectText(b) +
                           " lie partly over each other"});
      }
    // A control reaching out of its window's client area: its pixels land on
    // the window's frame or caption, or on whatever lies beside the window.
    // A list's own scroll bar lies beside its rows, in the list's frame. A
    // dialog without a caption text of its own leaves its caption strip to
    // the controls that head it.
    MWnd* p = parent->m_pWnd;
    MRect area = p->m_rcClient;
    auto* dlg = dynamic_cast<MDialog*>(p);
    if (dlg && !(p->m_u32Style & MWS_NOCAPTION)) {
      const u8* title = dlg->GetCaptionText();
      if (!title || !title[0]) area.top = p->m_rcWindow.top + (p->m_rcClient.left - p->m_rcWindow.left);
    }
    for (MWnd* k : kids)
      if (!Inside(k->m_rcWindow, k->m_u16ClassCode == MFW_CLASS_SCROLLBAR ? p->m_rcWindow : area) &&
          !bLaidInFooter(wnd, all, parent, k))
        out.push_back({"overlap", where, id, k->m_u16Id, "",
                       "control " + std::to_string(k->m_u16Id) + " at " + RectText(k->m_rcWindow) +
                           " reaches out of the client area " + RectText(area) + " of window " +
                           std::to_string(p->m_u16Id)});
    // A control over the caption strip of its dialog.
    // The caption's own ink: the text the dialog drew at its top.
    if (!dynamic_cast<MDialog*>(p) || (p->m_u32Style & (MWS_NOBORDER | MWS_NOCAPTION))) continue;
    int caption = INT_MIN;
    for (const Drawn& d : g_draw.drawn)
      if (d.fit.u8Kind == MFW_FIT_TEXT && d.fit.pWnd == p && d.fit.rcInk.top < p->m_rcClient.top &&
          d.fit.rcInk.top <= p->m_rcWindow.top + 8)
        caption = std::max(caption, d.fit.rcInk.bottom);
    if (caption == INT_MIN) continue;
    for (MWnd* k : kids)
      if (k->m_rcWindow.top <= caption && k->m_rcWindow.bottom > p->m_rcWindow.top)
        out.push_back({"overlap", where, id, k->m_u16Id, "",
                       "control " + std::to_string(k->m_u16Id) + " at " + RectText(k->m_rcWindow) + " cuts " +
                           std::to_string(caption - k->m_rcWindow.top + 1) +
                           " px off the caption of window " + std::to_string(p->m_u16Id)});
  }
}

// The known list: "<check> <lang> <window id> <control id> [text]" per line,
// '#' starts a comment. Without a text the line covers every finding of the
// control.
struct Known {
  std::string check, lang;
  u16 windowId, ctrlId;
  std::string text;
};
std::vector<Known> ReadKnown() {
  std::vector<Known> known;
  std::ifstream in(std::string(VANTOR_SOURCE_DIR) + "/tests/pages/screen_checks_known.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    Known k{};
    int w = 0, c = 0;
    if (!(words >> k.check >> k.lang >> w >> c)) continue;
    k.windowId = static_cast<u16>(w);
    k.ctrlId = static_cast<u16>(c);
    std::getline(words >> std::ws, k.text);
    known.push_back(k);
  }
  return known;
}

// A line matches a finding of its check: its language ("*": any), window
// and control (0: any), and its text, or with "~" in front a part of the
// finding's words (a colour pair, say).
bool IsKnown(const std::vector<Known>& known, const std::string& lang, const Finding& f) {
  if ((f.check == "contrast" || f.check == "min-size") && kLegibleTexts.count({f.windowId, f.ctrlId}))
    return false;
  for (const Known& k : known) {
    if (k.check != f.check || (k.lang != lang && k.lang != "*")) continue;
    if ((k.windowId && k.windowId != f.windowId) || (k.ctrlId && k.ctrlId != f.ctrlId)) continue;
    if (k.text.empty() || k.text == f.text) return true;
    if (k.text[0] == '~' && f.what.find(k.text.substr(1)) != std::string::npos) return true;
  }
  return false;
}

std::string FileName(std::string where) {
  for (char& c : where)
    if (c == '/' || c == ' ') c = '_';
  return where;
}

class ScreenCheckBase : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    g_draw = Collector{};
    MfwSetTextFitObserver(OnDrawn);
  }
  void TearDown() override {
    MfwSetTextFitObserver(nullptr);
    g_draw.active = false;
    PageTest::TearDown();
  }

  void Begin() {
    g_draw.drawn.clear();
    g_draw.active = true;
  }
  // Ends one window's collection: its findings, and its screen beside the
  // report of each check that flagged it.
  // Only one check's findings are kept when only is given.
  void End(MWnd& wnd, u16 id, const std::string& where, const char* only = nullptr) {
    g_draw.active = false;
    // The pages of the branch that are shown embedded.
    std::vector<MWLElem*> branch;
    if (MWLElem* root = theSystem.GetWndList()->FindWindow(&wnd)) Branch(root->m_pFirstChild, branch);
    for (MWLElem* e : branch)
      if (auto* page = dynamic_cast<MPageDlg*>(e->m_pWnd))
        if (page->bIsEmbedded()) m_embedded[page->m_u16Id] = page->m_rcWindow;
    std::vector<Finding> found;
    Evaluate(wnd, where, id, found);
    EvaluateLegibility(wnd, where, id, found);
    // VANTOR_FIT_SCREENS=1: every window's screen, to be looked at.
    if (const char* all = std::getenv("VANTOR_FIT_SCREENS"); all && *all == '1' && !m_lang.empty()) {
      const std::string dir = std::string(VANTOR_BINARY_DIR) + "/fit-screens";
      mkdir(dir.c_str(), 0755);
      mkdir((dir + "/" + m_lang).c_str(), 0755);
      HeadlessHost::SaveScreen(dir + "/" + m_lang + "/" + FileName(where) + ".png");
    }
    if (only)
      found.erase(
          std::remove_if(found.begin(), found.end(), [&](const Finding& f) { return f.check != only; }),
          found.end());
    vAdd(found, where);
  }
  void vAdd(const std::vector<Finding>& found, const std::string& where) {
    std::set<std::string> saved;
    for (const Finding& f : found) {
      const std::string key =
          f.check + " " + f.where + " " + std::to_string(f.ctrlId) + " " + f.what + f.text;
      if (!m_seen.insert(key).second) continue;  // redraws repeat a finding
      m_found.push_back(f);
      if (m_lang.empty() || !saved.insert(f.check).second) continue;
      const std::string dir = std::string(VANTOR_BINARY_DIR) + "/" + f.check;
      mkdir(dir.c_str(), 0755);
      mkdir((dir + "/" + m_lang).c_str(), 0755);
      HeadlessHost::SaveScreen(dir + "/" + m_lang + "/" + FileName(where) + ".png");
    }
  }

  // Shows the window modelessly over the main window, draws it and checks it.
  void Check(MDialog& wnd, u16 id, const std::string& where, const u8* blob) {
    if (blob) wnd.m_pu8ResourceBlob = blob;
    Begin();
    ASSERT_TRUE(wnd.CreateModeless(&Host().MainWnd(), id, 8)) << where;
    ++m_iChecked;
    Host().Run(2);
    End(wnd, id, where);
    CheckDropLists(wnd, id, where);
    wnd.DestroyWindow();
    Host().Run(1);
  }

  // The drop list of each combo box the window shows, opened by a tap: the
  // texts of its rows against their rows (text-fit only: a list lies over
  // its neighbours by design).
  void CheckDropLists(MWnd& wnd, u16 id, const std::string& where) {
    std::vector<MWLElem*> branch;
    if (MWLElem* root = theSystem.GetWndList()->FindWindow(&wnd)) Branch(root->m_pFirstChild, branch);
    std::vector<MComboBox*> combos;
    for (MWLElem* e : branch)
      if (auto* c = dynamic_cast<MComboBox*>(e->m_pWnd))
        if (c->IsWindowEnabled() && c->m_List.NoOfItems() > 0) combos.push_back(c);
    for (MComboBox* c : combos) {
      Begin();
      Host().TapWindow([c] { return c; });
      Host().RunScript();
      Host().Run(2);
      // A list with more rows than it shows scrolls: its last row may stand
      // cut by the list's bottom edge, the scroll bar brings it in whole.
      const MListCtrl& list = c->m_List;
      const bool scrolls = static_cast<i64>(list.NoOfItems()) * (list.m_i32RowHeight + list.m_i32RowGap) >
                           list.m_rcClient.bottom - list.m_rcClient.top + 1;
      if (scrolls)
        g_draw.drawn.erase(std::remove_if(g_draw.drawn.begin(), g_draw.drawn.end(),
                                          [&](const Drawn& d) {
                                            return d.fit.pWnd == &list &&
                                                   d.fit.rcAvail.bottom == list.m_rcClient.bottom &&
                                                   d.fit.rcInk.top >= d.fit.rcAvail.top;
                                          }),
                           g_draw.drawn.end());
      ++m_iChecked;
      End(wnd, id, where + " drop list " + std::to_string(c->m_u16Id), "text-fit");
      c->HideList();
      wnd.RedrawWindow();
      Host().Run(1);
    }
  }

  // The further cards of a sheet the window shows, each as it shows.
  void CheckCards(MWnd& wnd, u16 id, const std::string& where) {
    std::vector<MWLElem*> branch;
    if (MWLElem* root = theSystem.GetWndList()->FindWindow(&wnd)) Branch(root->m_pFirstChild, branch);
    for (MWLElem* e : branch) {
      auto* sheet = dynamic_cast<MPropSheet*>(e->m_pWnd);
      if (!sheet) continue;
      const int n = sheet->GetNumberOfPages();
      for (int card = 1; card < n; ++card) {
        Begin();
        sheet->SetActivePage(card, 0, true);
        Host().Run(2);
        ++m_iChecked;
        End(wnd, id, where + " card " + std::to_string(card));
      }
      sheet->SetActivePage(0, 0, true);
      Host().Run(1);
      return;
    }
  }

  // Opens a modal window with open(), checks it once it is on top and
  // drawn, and ends it with Escape (or by destroying it when it stays).
  void CheckModal(const std::string& where, const std::function<void()>& open) {
    MWnd* before = theSystem.GetSysModalWnd();
    MWnd* shown = nullptr;
    Host().SetPassLimit(400);
    Begin();
    Host()
        .When([&] { return theSystem.GetSysModalWnd() != before && theSystem.GetSysModalWnd(); })
        .Wait(100)
        .Call([&] {
          shown = theSystem.GetSysModalWnd();
          ++m_iChecked;
          End(*shown, shown->m_u16Id, where);
        })
        .Key(0xFF1B)
        .Wait(100)
        .Call([&] {
          if (theSystem.GetSysModalWnd() == shown && shown) shown->DestroyWindow();
        });
    open();
    Host().RunScript();
    EXPECT_NE(shown, nullptr) << where << " did not show";
    if (Host().PassLimitHit()) NewHost();
    Host().SetPassLimit(HeadlessHost::kDefaultPassLimit);
  }

  // Whether VANTOR_FIT_LANG asks for another language than lang.
  static bool bOtherLanguageAsked(const std::string& lang) {
    const char* only = std::getenv("VANTOR_FIT_LANG");
    return only && *only && lang != only;
  }
  // Checks in lang from here on: its texts' code page, the folder of its
  // screens; null for a language the blobs do not know.
  const rc::Language* ptCheckIn(const std::string& lang) {
    const rc::Language* l = rc::FindLanguage(lang);
    if (!l) return nullptr;
    g_draw.codePage = l->codePage;
    m_lang = lang;
    return l;
  }

  // Writes the reports of the language and fails on what the known list
  // does not hold; the report is <check>/<lang><suffix>.txt.
  void Report(const std::string& lang, const std::vector<std::string>& checks,
              const std::string& suffix = "") {
    const std::vector<Known> known = ReadKnown();
    for (const std::string& check : checks) {
      const std::string top = std::string(VANTOR_BINARY_DIR) + "/" + check;
      const std::string file = lang + suffix + ".txt";
      mkdir(top.c_str(), 0755);
      std::ofstream report(top + "/" + file, std::ios::trunc);
      std::ostringstream body;
      std::string fresh;
      int n = 0;
      for (const Finding& f : m_found) {
        if (f.check != check) continue;
        ++n;
        std::string line = lang + "  " + f.where + "  " + f.what;
        if (!f.text.empty()) line += "  \"" + f.text + "\"";
        const bool k = IsKnown(known, lang, f);
        // How the known list would name it.
        line += "  [" + check + " " + lang + " " + std::to_string(f.windowId) + " " +
                std::to_string(f.ctrlId) + (f.text.empty() ? "" : " " + f.text) + "]";
        body << line << (k ? "  [known]" : "") << "\n";
        if (!k) fresh += line + "\n";
      }
      report << "# " << lang << ": " << m_iChecked << " windows checked, " << n << " findings\n"
             << body.str();
      EXPECT_TRUE(fresh.empty()) << check << " (report " << top << "/" << file << "):\n" << fresh;
    }
  }

  std::string m_lang;  // the language whose screens are saved; empty: none
  int m_iChecked = 0;
  std::vector<Finding> m_found;
  std::set<std::string> m_seen;
  std::map<u16, MRect> m_embedded;  // pages seen embedded in a main window, and where
};

// A template of our own: each control class reports what its drawing cuts
// off, and only that, against the rectangle the control draws its text in;
// an icon larger than its button, a text over its button's icon, two
// controls partly over each other and a control over the caption are found.
class ScreenCheckMeasure : public ScreenCheckBase {};

TEST_F(ScreenCheckMeasure, EachCheckFindsItsFaultAndOnlyThat) {
  rc::Compiler c;
  ASSERT_TRUE(c.SetLanguages({"en"}));
  ASSERT_TRUE(c.AddText("dialogs",
                        "DIALOG 7000 200 120\n"
                        "CAPTION en \"Fit\"\n"
                        "CONTROL 100 button 4 8 40 16\nTEXT en \"OK\"\n"
                        "CONTROL 101 button 60 8 40 16\nTEXT en \"All of it at once and then some more\"\n"
                        "CONTROL 102 check 4 30 60 14\nTEXT en \"On\"\n"
                        "CONTROL 103 check 4 50 60 14\nTEXT en \"A check box text far too long\"\n"
                        "CONTROL 104 text 70 50 60 14\nTEXT en \"x\"\n"
                        "CONTROL 105 check 4 70 60 14\nTEXT en \"Another text far too long\"\n"
                        "CONTROL 106 text 4 90 30 14\nTEXT en \"Unbreakablewordwiderthanitsbox\"\n"
                        "CONTROL 107 button 140 70 20 10\nTEXT en \"\"\n"
                        "CONTROL 108 button 130 90 60 16\nTEXT en \"Wide\"\n"
                        "CONTROL 109 text 140 30 40 14\nTEXT en \"a\"\n"
                        "CONTROL 110 text 150 34 40 14\nTEXT en \"b\"\n"
                        "CONTROL 111 text 180 104 20 12\nTEXT en \"c\"\n"
                        "CONTROL 112 button 60 104 60 14\nTEXT en \"Side\"\n"
                        "CONTROL 113 text 4 104 50 7\nTEXT en \"Og\"\n"
                        "CONTROL 114 button 104 8 30 9\nTEXT en \"OK\"\n"
                        "CONTROL 115 text 138 8 58 14\nTEXT en \"Jahr\"\n"
                        "CONTROL 116 text 136 52 60 14\nTEXT en \"Jahr\"\n",
                        "fit.dlg"))
      << c.Errors()[0];
  ASSERT_TRUE(c.Build());
  const rc::Bytes blob = c.Blob();
  theSystem.SetLanguage(rc::FindLanguage("en")->index, false);
  m_lang = "fixture";
  MDialog dlg;
  dlg.m_pu8ResourceBlob = blob.data();
  Begin();
  ASSERT_TRUE(dlg.CreateModeless(&Host().MainWnd(), 7000, 8));
  Host().Run(2);
  // 107 draws an icon taller than itself, 108 gets an icon its caption runs
  // over (no room beside or below it), 112 a small icon its caption, centred,
  // would lie on: the button lays the caption beside it.
  const std::string big = WriteSolidPng(m_home.File("big.png"), 30, 80, 0x2040A0);
  const std::string small = WriteSolidPng(m_home.File("small.png"), 150, 30, 0x2040A0);
  const std::string icon = WriteSolidPng(m_home.File("icon.png"), 60, 60, 0x2040A0);
  auto* b107 = static_cast<MButton*>(dlg.GetDlgItem(107));
  auto* b108 = static_cast<MButton*>(dlg.GetDlgItem(108));
  auto* b112 = static_cast<MButton*>(dlg.GetDlgItem(112));
  ASSERT_TRUE(b107 && b108 && b112);
  b108->SetBitmap(reinterpret_cast<const u8*>(small.c_str()), 0, 2, 0);
  b108->RedrawWindow();
  b112->SetBitmap(reinterpret_cast<const u8*>(icon.c_str()), 0, 2, 0);
  b112->RedrawWindow();
  MBitmap tall;
  ASSERT_TRUE(tall.LoadFromFile(reinterpret_cast<const u8*>(big.c_str()), 0));
  b107->m_DC.m_rcClip = b107->m_rcWindow;
  b107->m_DC.PutBitmap(b107->m_rcWindow.left, b107->m_rcWindow.top, &tall, nullptr, false);
  // 115 and 116 are unframed value fields on a ground of their own: 116
  // draws its text as the field does, 115 once more right at its left edge.
  // What they drew with the template's ground is forgotten.
  g_draw.drawn.erase(std::remove_if(g_draw.drawn.begin(), g_draw.drawn.end(),
                                    [](const Drawn& d) { return d.ctrlId == 115 || d.ctrlId == 116; }),
                     g_draw.drawn.end());
  for (int id : {115, 116}) {
    MWnd* t = dlg.GetDlgItem(id);
    ASSERT_TRUE(t);
    t->SetWindowStyle(t->m_u32Style | MWS_NOBORDER);
    t->SetWindowBackgroundColor(255, false);
    t->RedrawWindow();
  }
  MWnd* t115 = dlg.GetDlgItem(115);
  t115->m_DC.m_rcClip = t115->m_rcWindow;
  t115->m_DC.m_u32TextAlign = MFW_TA_LEFT | MFW_TA_VCENTER;
  t115->m_DC.TextOut(t115->m_rcWindow.left, (t115->m_rcWindow.top + t115->m_rcWindow.bottom) / 2,
                     reinterpret_cast<const u8*>("Jahr"));
  // The first row over the caption: the template's controls moved up.
  MWnd* ok = dlg.GetDlgItem(100);
  MRect up{ok->m_rcWindow.left, dlg.m_rcWindow.top + 4, ok->m_rcWindow.right,
           dlg.m_rcWindow.top + 4 + ok->m_rcWindow.bottom - ok->m_rcWindow.top};
  ok->MoveWindow(&up, true);
  End(dlg, 7000, "fixture");
  dlg.DestroyWindow();

  std::map<std::string, std::set<u16>> got;
  std::string all;
  for (const Finding& f : m_found) {
    got[f.check].insert(f.ctrlId);
    all += f.check + "  " + f.what + "\n";
  }
  SCOPED_TRACE(all);
  // 101 wraps into more lines than it holds, 103 and 105 run past their
  // right edge, 106 is one word wider than its control, 113 is one line
  // lower than its capitals and descenders.
  EXPECT_EQ(got["text-fit"], (std::set<u16>{101, 103, 105, 106, 113}));
  EXPECT_EQ(got["image-fit"], (std::set<u16>{107}));
  // 114's caption fits, on the rows next to its frame; 115's text lies on
  // its field's left edge.
  EXPECT_EQ(got["margin"], (std::set<u16>{114, 115}));
  // 111 ends on the dialog's right frame line.
  EXPECT_EQ(got["overlap"], (std::set<u16>{100, 108, 109, 111}));
}

// The legibility checks on a template of our own: a pale and a black text
// on the dialog's lavender, the pale one also in a disabled control, and a
// text whose kind is given a font drawn in a smaller one and in that font.
TEST_F(ScreenCheckMeasure, ContrastAndTheFontsGivenAreChecked) {
  rc::Compiler c;
  ASSERT_TRUE(c.SetLanguages({"en"}));
  ASSERT_TRUE(c.AddText("dialogs",
                        "DIALOG 7001 200 120\n"
                        "CAPTION en \"Legible\"\n"
                        "CONTROL 200 text 4 8 90 14\nTEXT en \"Black text\"\n"
                        "CONTROL 201 text 4 26 90 14\nTEXT en \"Pale text\"\n"
                        "CONTROL 202 text 4 44 90 14\nTEXT en \"Pale, disabled\"\n"
                        "CONTROL 203 text 4 62 150 20\nTEXT en \"Small print\"\n"
                        "CONTROL 204 text 4 86 150 20\nTEXT en \"Print as given\"\n",
                        "legible.dlg"))
      << c.Errors()[0];
  ASSERT_TRUE(c.Build());
  const rc::Bytes blob = c.Blob();
  theSystem.SetLanguage(rc::FindLanguage("en")->index, false);
  m_lang = "fixture";
  NamedFonts().push_back({7001, {203, 204}, 10, "the fixture's texts given font 10"});
  MDialog dlg;
  dlg.m_pu8ResourceBlob = blob.data();
  Begin();
  ASSERT_TRUE(dlg.CreateModeless(&Host().MainWnd(), 7001, 8));
  dlg.SetDlgItemTextColor(200, 0, false);
  dlg.SetDlgItemTextColor(201, 219, false);
  dlg.SetDlgItemTextColor(202, 219, false);
  dlg.EnableDlgItem(202, false, false);
  for (int id : {203, 204}) dlg.SetDlgItemTextColor(id, 0, false);
  dlg.SetDlgItemFont(203, 5, false);
  dlg.SetDlgItemFont(204, 10, false);
  dlg.RedrawWindow();
  Host().Run(2);
  End(dlg, 7001, "fixture legible");
  dlg.DestroyWindow();
  NamedFonts().pop_back();

  std::map<std::string, std::set<u16>> got;
  std::string all;
  for (const Finding& f : m_found) {
    got[f.check].insert(f.ctrlId);
    all += f.check + "  " + f.what + "\n";
  }
  SCOPED_TRACE(all);
  // The caption (white on lavender) is the dialog's own text.
  EXPECT_EQ(got["contrast"], (std::set<u16>{7001, 201}));
  EXPECT_EQ(got["min-size"], (std::set<u16>{203}));
}

class ScreenChecks : public ScreenCheckBase, public testing::WithParamInterface<std::string> {};

TEST_P(ScreenChecks, EveryWindowDrawsWholeAndInsideItsControls) {
  const std::string lang = GetParam();
  if (bOtherLanguageAsked(lang)) GTEST_SKIP() << "VANTOR_FIT_LANG=" << std::getenv("VANTOR_FIT_LANG");
  const rc::Language* l = ptCheckIn(lang);
  ASSERT_NE(l, nullptr) << lang;
  theSystem.SetLanguage(l->index, false);

  const bool app = Has(BlobLanguages("application"), lang);
  const bool framework = Has(BlobLanguages("framework"), lang);
  ASSERT_TRUE(app || framework);
  // The templates as they are held: the framework's own from its blob, so an
  // application template of the same id does not stand in for it.
  // A template a page shows is checked as the page shows it: its code sets
  // some texts and replaces others by images.
  std::set<u16> pages;
  for (const PageRow& row : Pages()) pages.insert(row.templateId);
  if (framework) {
    for (u16 id : TemplateIds(g_au8MfwResource, l->index)) {
      if (pages.count(id)) continue;
      MDialog dlg;
      Check(dlg, id, "framework template " + std::to_string(id), g_au8MfwResource);
    }
    // The message box with each set of buttons, the keyboard and the pads.
    static const u8 kText[] = "Check";
    for (u32 style :
         {MMB_OKONLY, MMB_OKCANCEL, MMB_RETRYCANCEL, MMB_YESNO, MMB_YESNOCANCEL, MMB_DISCARD_RETRY_IGNORE}) {
      CheckModal("message box " + std::to_string(style),
                 [&] { theSystem.ShowMessageBox(&Host().MainWnd(), kText, style | MMB_ICON_QUESTION); });
    }
    for (int mode : {0, static_cast<int>(MKEYB_MODE_SPLIT)}) {
      CheckModal("keyboard " + std::to_string(mode), [&] {
        char text[40] = "Hall 2";
        theSystem.ShowKeyboard(&Host().MainWnd(), mode, text, sizeof text);
      });
    }
    for (int pad : {static_cast<int>(MNUMPAD_TEMPLATE), static_cast<int>(MNUMPAD_TEMPLATE_EX)}) {
      CheckModal("numeric pad " + std::to_string(pad), [&] {
        MNumPad p;
        p.CreateModal(&Host().MainWnd(), static_cast<u16>(pad), MDLG_CENTER, nullptr);
      });
    }
  }
  if (app) {
    for (u16 id : TemplateIds(g_au8AppResource, l->index)) {
      if (pages.count(id)) continue;
      MDialog dlg;
      Check(dlg, id, "template " + std::to_string(id), nullptr);
    }
    // The home screen's layouts, as the main window shows them.
    {
      MdimoraWnd home;
      home.Create(&Host().App(), 124, 0, 0, 800, 480, reinterpret_cast<const u8*>(""), 3);
      Host().Run(2);
      std::vector<u32> layouts;
      for (u32 l = homelayout::LAYOUT_SCENE4_FIRST; l <= homelayout::LAYOUT_DT8; ++l) layouts.push_back(l);
      for (u32 l = homelayout::LAYOUT_SETTINGS; l <= homelayout::LAYOUT_EMBEDDED_LAST; ++l)
        layouts.push_back(l);
      for (u32 layout : layouts) {
        Begin();
        home.m_u32CurLayout = layout;
        home.vSetPageContent(layout, true);
        Host().Run(2);
        ++m_iChecked;
        End(home, 124, "home layout " + std::to_string(layout));
        CheckCards(home, 124, "home layout " + std::to_string(layout));
      }
      home.DestroyWindow();
      Host().Run(1);
    }
    // The emergency edition's main window and its pages.
    {
      const u32 type = Data().m_u32ApplicationType;
      Data().m_u32ApplicationType = APPTYPE_EMERGENCY;
      MVarnixWnd em;
      em.Create(&Host().App(), 124, 0, 0, 800, 480, reinterpret_cast<const u8*>(""), 3);
      Host().Run(2);
      for (int page : {MVarnixWnd::PAGE_STATUS, MVarnixWnd::PAGE_PROTOCOL, MVarnixWnd::PAGE_SETTINGS,
                       MVarnixWnd::PAGE_CONFIGURATION, MVarnixWnd::PAGE_GROUPS, MVarnixWnd::PAGE_LAMPS}) {
        Begin();
        em.SetPageContent(page, true);
        Host().Run(2);
        ++m_iChecked;
        End(em, 124, "emergency page " + std::to_string(page));
        CheckCards(em, 124, "emergency page " + std::to_string(page));
      }
      em.DestroyWindow();
      Host().Run(1);
      Data().m_u32ApplicationType = type;
      // A fresh framework in the language again: the edition offers fewer
      // languages and leaves its own.
      NewHost();
      theSystem.SetLanguage(l->index, false);
    }
  }
  // The pages as they show themselves, with the texts their code sets: a
  // page the main windows embed (no border, no caption) as it is embedded.
  if (app)
    for (const PageRow& row : Pages()) {
      std::unique_ptr<MDialog> page = row.make();
      auto* card = dynamic_cast<MPageDlg*>(page.get());
      const std::string where = "page " + std::to_string(row.templateId) + " " + row.name;
      if (card && m_embedded.count(row.templateId)) {
        Begin();
        ASSERT_TRUE(card->bCreateEmbedded(&Host().MainWnd(), row.templateId, m_embedded[row.templateId]))
            << where;
        ++m_iChecked;
        Host().Run(2);
        End(*card, row.templateId, where + " (embedded)");
        CheckDropLists(*card, row.templateId, where + " (embedded)");
        card->DestroyWindow();
        Host().Run(1);
      } else {
        Check(*page, row.templateId, where, nullptr);
      }
    }
  Report(lang, {"text-fit", "image-fit", "overlap", "margin", "contrast", "min-size"});
}

INSTANTIATE_TEST_SUITE_P(Languages, ScreenChecks, testing::ValuesIn(AllLanguages()),
                         [](const testing::TestParamInfo<std::string>& p) { return p.param; });

// ---- the device search's texts -----------------------------------------------------

// The device search's progress dialog shows the texts its run sets: the step
// (searching, completed, stopped), the devices found and the status line.
// Each run is started by touch on the page of the sheet as the main window
// embeds it, against the simulator with an installation that leads it to one
// of its ends, and every text drawn while it ran must fit its field
// (text-fit, as above; reports text-fit/<code>-device-search.txt).
class DeviceSearchTexts : public ScreenCheckBase, public testing::WithParamInterface<std::string> {
 protected:
  void SetUp() override {
    ScreenCheckBase::SetUp();
    m_u32Pump = DevSearchDlg::s_u32PumpPasses;
    DevSearchDlg::s_u32PumpPasses = 1;
  }
  void TearDown() override {
    DevSearchDlg::s_u32PumpPasses = m_u32Pump;
    ScreenCheckBase::TearDown();
  }
  static std::string ModalText(int id) {
    MWnd* w = ptModalCtrl(id);
    return w && w->GetWindowText() ? reinterpret_cast<const char*>(w->GetWindowText()) : "";
  }
  u32 m_u32Pump = 0;
};

// Bus A full: 64 addressed gear, each known to the table.
std::string FullBusGear() {
  std::string gear;
  for (int a = 0; a < 64; ++a) gear += "gear A short=" + std::to_string(a) + " type=6\n";
  return gear;
}
std::vector<int> FullBus() {
  std::vector<int> all;
  for (int a = 0; a < 64; ++a) all.push_back(a);
  return all;
}

TEST_P(DeviceSearchTexts, EveryTextOfARunFitsItsField) {
  const std::string lang = GetParam();
  if (bOtherLanguageAsked(lang)) GTEST_SKIP() << "VANTOR_FIT_LANG=" << std::getenv("VANTOR_FIT_LANG");
  const rc::Language* l = ptCheckIn(lang);
  ASSERT_NE(l, nullptr) << lang;
  struct Run {
    const char* name;
    std::string gear;
    std::vector<int> known;  // records of bus A's table before the run
    int box;                 // the method box tapped first (0: the preset extension)
    std::function<void(CSimBus*)> fault;
    bool silent;         // the interface stops answering
    const char* status;  // a part of the English status at the end ("" = empty)
  };
  const Run runs[] = {
      {"new gear on both buses",
       "gear A short=2 type=6 groups=1\ngear A short=none type=6 random=0x300000 keeprandom=255\n"
       "gear B short=none type=1 random=0x777777 keeprandom=255\n",
       {2},
       0,
       nullptr,
       false,
       ""},
      {"gear given up",
       "gear A short=none random=0x100000 keeprandom=255\ngear A short=none random=0x200000 keeprandom=255\n",
       {},
       0,
       [](CSimBus* b) { b[0].m_atGear[0].bIgnoreProgram = true; },
       false,
       "1 device(s) on DALI A could not be addressed"},
      {"short address used twice",
       "gear A short=5 type=6\ngear A short=5 type=8 colour=tc\n",
       {},
       0,
       nullptr,
       false,
       "1 short address(es) on DALI A used twice"},
      {"known device silent",
       "gear A short=none random=0x100000 keeprandom=255\n",
       {7},
       0,
       nullptr,
       false,
       "1 known device(s) not answering"},
      {"HID lamp",
       "gear A short=none type=2 random=0x100000 keeprandom=255\n",
       {},
       0,
       nullptr,
       false,
       "Found HID device"},
      {"grouping only",
       "gear A short=3 type=6 groups=5\n",
       {3},
       IDC_SEARCH_METHOD_GROUPING,
       nullptr,
       false,
       ""},
      {"reinitialisation",
       "gear A short=2 type=6\ngear A short=none type=6 random=0x300000 keeprandom=255\n"
       "gear B short=none type=1 random=0x777777 keeprandom=255\n",
       {2},
       IDC_SEARCH_METHOD_REINIT,
       nullptr,
       false,
       ""},
      {"no free short address", FullBusGear() + "gear A short=none random=0x100000 keeprandom=255\n",
       FullBus(), 0, nullptr, false, "not all devices could be addressed"},
      {"silent interface",
       "gear A short=2 type=6\n",
       {2},
       0,
       nullptr,
       true,
       "no answer from the DALI interface"},
      {"gear given up beside a known device silent",
       "gear A short=none random=0x100000 keeprandom=255\ngear A short=none random=0x200000 keeprandom=255\n",
       {7},
       0,
       [](CSimBus* b) { b[0].m_atGear[0].bIgnoreProgram = true; },
       false,
       "could not be addressed\nATTENTION: 1 known device(s) not answering"},
      {"garbling interface",
       "gear A short=2 type=6\n",
       {2},
       0,
       [](CSimBus* b) { b[0].m_u32GarbleEvery = 1; },
       false,
       "the answers of the DALI interface cannot be read"},
  };
  for (const Run& run : runs) {
    SCOPED_TRACE(run.name);
    StartWithSimulator(run.gear.c_str());
    // The run waits on the bus in real time while the passes spin: the pass
    // limit only bounds a hang, with room for a busy machine.
    NewHost(4000000);
    theSystem.SetLanguage(l->index, false);
    // The search's commands that gear take only when sent twice go out as
    // two requests, the second after the first one's answer: on a busy
    // machine the panel's turnaround between them can pass the 100 ms of
    // real time a bus allows, and the gear would ignore the command. The
    // window is taken on the bus's own time, so the run ends as its
    // installation leads it whatever the machine's load.
    Sim().vWithBuses([](CSimBus* b) { b[0].m_bTwiceOnBusTime = b[1].m_bTwiceOnBusTime = true; });
    if (run.fault) Sim().vWithBuses(run.fault);
    if (run.silent) {
      tagSimFaults silent;
      silent.bNoAnswer = true;
      Sim().vSetFaults(silent);
    }
    for (int a : run.known) {
      DALIBallast rec;
      rec.m_u8ShortAddress = static_cast<u8>(a);
      Data().ptGetDALIBus(0)->ptAddDevice(&rec);
    }
    DevSearchWnd sheet;
    ASSERT_TRUE(sheet.Create(&Host().MainWnd(), DEVSEARCH_SHEET_ID, 0, 0, 800, 405,
                             reinterpret_cast<const u8*>(""), MWS_VISIBLE | MWS_ENABLED));
    sheet.SetActivePage(0, 0, true);
    Host().Run(2);
    DevSearchDlg* page = sheet.ptPage();
    ASSERT_NE(page, nullptr);
    const std::string where = std::string("device search, ") + run.name;
    std::string heading, status;
    if (run.box) TapCtrl(*page, run.box);
    TapCtrl(*page, IDC_SEARCH_START);
    if (run.box == IDC_SEARCH_METHOD_REINIT) TapIdOf(IDD_QUERY_REINSTAL, MDLG_OK);  // "Delete all?"
    // What the progress dialog draws from its opening on; the run has ended
    // once "Edit Groups" is enabled.
    WhenModal(IDD_SEARCH_PROGRESS).Call([&] { Begin(); });
    Host()
        .When([] {
          usleep(2000);  // the link runs on real time
          MWnd* w = ptModalCtrl(IDC_PROGRESS_EDIT_GROUPS);
          return w && w->IsWindowEnabled();
        })
        .Wait(5)
        .Call([&] {
          heading = ModalText(SEARCH_TEXT_HEADING);
          status = ModalText(SEARCH_TEXT_STATUS);
          ++m_iChecked;
          End(*theSystem.GetSysModalWnd(), IDD_SEARCH_PROGRESS, where, "text-fit");
          SaveScreen(run.name);
        });
    TapId(IDC_PROGRESS_CANCEL);
    ASSERT_TRUE(Host().RunScript());
    EXPECT_FALSE(heading.empty());
    EXPECT_EQ(status.empty(), !*run.status) << status;
    if (lang == "en") {
      const bool stopped = std::string(run.status).find("DALI interface") != std::string::npos;
      EXPECT_EQ(heading, stopped ? "Search stopped" : "Search completed");
      EXPECT_NE(status.find(run.status), std::string::npos) << status;
    }
    sheet.DestroyWindow();
    Host().Run(1);
  }
  Report(lang, {"text-fit"}, "-device-search");
}

INSTANTIATE_TEST_SUITE_P(Languages, DeviceSearchTexts, testing::ValuesIn(BlobLanguages("application")),
                         [](const testing::TestParamInfo<std::string>& p) { return p.param; });

// ---- behind the dialog ------------------------------------------------------------

// The pixels of the rectangle, row by row, read straight from the back
// buffer's memory (every window is read three times).
std::vector<u32> Pixels(const MRect& r) {
  std::vector<u32> px;
  cairo_surface_t* s = ptGetBackBufferSurface();
  cairo_surface_flush(s);
  const u8* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = r.top; y <= r.bottom; ++y)
    for (int x = r.left; x <= r.right; ++x)
      px.push_back(reinterpret_cast<const u32*>(data + y * stride)[x] & 0xFFFFFF);
  return px;
}

// The pixels under the fading layer, composited as the screen composites it.
std::vector<u32> Faded(const std::vector<u32>& px, const MRect& r, const std::string& layerPath) {
  const int w = r.right - r.left + 1, h = r.bottom - r.top + 1;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_surface_flush(s);
  u32* data = reinterpret_cast<u32*>(cairo_image_surface_get_data(s));
  const int stride = cairo_image_surface_get_stride(s) / 4;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) data[y * stride + x] = px[static_cast<size_t>(y * w + x)];
  cairo_surface_mark_dirty(s);
  cairo_surface_t* layer = cairo_image_surface_create_from_png(layerPath.c_str());
  cairo_t* cr = cairo_create(s);
  cairo_set_source_surface(cr, layer, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(layer);
  cairo_surface_flush(s);
  std::vector<u32> out(px.size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out[static_cast<size_t>(y * w + x)] = data[y * stride + x] & 0xFFFFFF;
  cairo_surface_destroy(s);
  return out;
}

class BehindTheDialog : public ScreenCheckBase {
 protected:
  // How many pixels of r, outside the box, differ from want; the first one.
  static int Differences(const std::vector<u32>& want, const MRect& r, const MRect& box, std::string* first) {
    int n = 0;
    size_t i = 0;
    const std::vector<u32> now = Pixels(r);
    for (int y = r.top; y <= r.bottom; ++y)
      for (int x = r.left; x <= r.right; ++x, ++i) {
        if (x >= box.left - 1 && x <= box.right + 1 && y >= box.top - 1 && y <= box.bottom + 1) continue;
        const u32 got = now[i];
        if (got == want[i]) continue;
        if (n++ == 0) {
          char b[96];
          std::snprintf(b, sizeof b, "(%d,%d) is %06X, not %06X", x, y, got, want[i]);
          *first = b;
        }
      }
    return n;
  }

  // Runs the window modally, opens a message box over it, and compares.
  void CheckBehind(MDialog& wnd, u16 id, const std::string& where, const u8* blob) {
    if (blob) wnd.m_pu8ResourceBlob = blob;
    const std::string layer = m_home.Path() + "resource/FADING_LAYER.png";
    std::vector<u32> own;
    MRect r{};
    std::vector<Finding> found;
    bool boxShown = false;
    static const u8 kText[] = "Check";
    Host().SetPassLimit(600);
    Host()
        .When([&] { return theSystem.GetSysModalWnd() == &wnd; })
        .Wait(100)
        .Call([&] {
          r = wnd.m_rcWindow;
          r = MRect{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, 799), std::min(r.bottom, 479)};
          own = Pixels(r);
        })
        .Call([&] { theSystem.ShowMessageBox(&wnd, kText, MMB_OKONLY); })
        .When([&] {
          MWnd* top = theSystem.GetSysModalWnd();
          return top && top->m_u16ClassCode == MFW_CLASS_MESSAGEBOX;
        })
        .Wait(100)
        .Call([&] {
          boxShown = true;
          const MRect box = theSystem.GetSysModalWnd()->m_rcWindow;
          std::string first;
          if (const int n = Differences(Faded(own, r, layer), r, box, &first))
            found.push_back(
                {"behind-dialog", where, id, 0, "",
                 std::to_string(n) + " pixels behind the message box are not the window dimmed, " + first});
          if (!found.empty()) vAdd(found, where + " under the box");
          found.clear();
        })
        .Key(0xFF0D)
        .Wait(100)
        .Call([&] {
          std::string first;
          if (const int n = Differences(own, r, MRect{-9, -9, -9, -9}, &first))
            found.push_back(
                {"behind-dialog", where, id, 0, "",
                 std::to_string(n) + " pixels are not the window's own after the box closed, " + first});
          if (!found.empty()) vAdd(found, where + " after the box");
          found.clear();
          wnd.DestroyWindow();
        });
    ++m_iChecked;
    wnd.CreateModal(&Host().MainWnd(), id, MDLG_CENTER, nullptr);
    if (!boxShown)
      m_found.push_back({"behind-dialog", where, id, 0, "", "the box over the window never showed"});
    if (Host().PassLimitHit() || !Host().ScriptDone()) NewHost();
    Host().SetPassLimit(HeadlessHost::kDefaultPassLimit);
  }
};

TEST_F(BehindTheDialog, AWindowBehindASecondDialogIsItsOwnDrawingDimmedAndAgainAfterwards) {
  const rc::Language* l = rc::FindLanguage("en");
  ASSERT_NE(l, nullptr);
  theSystem.SetLanguage(l->index, false);
  m_lang = "en";
  std::set<u16> pages;
  for (const PageRow& row : Pages()) pages.insert(row.templateId);
  for (u16 id : TemplateIds(g_au8AppResource, l->index)) {
    if (pages.count(id)) continue;
    MDialog dlg;
    CheckBehind(dlg, id, "template " + std::to_string(id), nullptr);
  }
  for (const PageRow& row : Pages()) {
    std::unique_ptr<MDialog> page = row.make();
    CheckBehind(*page, row.templateId, "page " + std::to_string(row.templateId) + " " + row.name, nullptr);
  }
  Report("en", {"behind-dialog"});
}

}  // namespace
