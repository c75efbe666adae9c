// Every text of the panel fits where it is drawn, in every language the
// resource blobs offer: each dialog template of the application's and the
// framework's blob as the template holds it, and each page of the page table
// as it shows itself, drawn headless with the text-fit observer set. A text
// whose ink runs past its rectangle, or whose wrapped lines run out of rows
// (the rest cut off behind "..."), is reported.
//
// One test per language writes <build>/text-fit/<code>.txt, one line per
// text that does not fit, and a screen of each window that has one
// (<build>/text-fit/<code>/<window>.png). It fails on every report that the
// known list (tests/pages/text_fit_known.txt) does not hold; that list names
// the overflows of texts not shortened yet, one per line.
//
// One language alone: ctest -R 'TextFit.*/fr$', or VANTOR_FIT_LANG=fr (every
// other language skips).
#include <gtest/gtest.h>
#include <iconv.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "MDC.h"
#include "MDialogTmplWnd.h"
#include "MResource.h"
#include "MSystemMgr.h"
#include "PageFixture.h"
#include "PageTable.h"
#include "RcCompiler.h"

namespace {

std::vector<std::string> ReadLanguages(const char* blob) {
  std::ifstream in(std::string(VANTOR_SOURCE_DIR) + "/resource/" + blob + "/languages.txt");
  std::vector<std::string> codes;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string w;
    while (words >> w) codes.push_back(w);
  }
  return codes;
}

bool Has(const std::vector<std::string>& v, const std::string& s) {
  for (const std::string& x : v)
    if (x == s) return true;
  return false;
}

// The languages of either blob, the framework's order first.
std::vector<std::string> AllLanguages() {
  std::vector<std::string> all = ReadLanguages("framework");
  for (const std::string& c : ReadLanguages("application"))
    if (!Has(all, c)) all.push_back(c);
  return all;
}

// The ids of the dialog templates a blob holds in the language (or in every
// language), in record order.
std::vector<u16> TemplateIds(const u8* blob, int lang) {
  std::vector<u16> ids;
  const u32 size = blob[0] | blob[1] << 8 | blob[2] << 16 | static_cast<u32>(blob[3]) << 24;
  for (u32 at = 4; at + MFW_RES_HEADER <= size + 4;) {
    const u8* r = blob + at;
    const u16 id = r[0] | r[1] << 8, type = r[2] | r[3] << 8;
    const u32 len = r[5] | r[6] << 8 | r[7] << 16 | static_cast<u32>(r[8]) << 24;
    if (len < MFW_RES_HEADER) break;
    if (type == MRT_DIALOG && (r[4] == lang || r[4] == MFW_LANG_ANY)) {
      bool seen = false;
      for (u16 x : ids) seen = seen || x == id;
      if (!seen) ids.push_back(id);
    }
    at += len;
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

bool Overlaps(const MRect& a, const MRect& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}
bool Inside(const MRect& inner, const MRect& outer) {
  return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
         inner.bottom <= outer.bottom;
}

// What a text past its control's rectangle runs into. Its ink outside the
// rectangle still shows where nothing else is drawn, so a text that runs only
// into the free space of its dialog hides nothing; one that runs into another
// control or past its dialog's client area collides or is cut.
enum Spill { kCollides, kFreeSpace, kPlacement };
Spill Classify(const tagMTEXTFIT& f) {
  if (f.bLinesCut || !f.pWnd) return kCollides;
  const MRect screen{0, 0, 799, 479};
  const MRect& w = f.pWnd->m_rcWindow;
  // A window wider than the screen, placed centred as a stand-alone page: its
  // own texts are cut by the screen, not by their rectangle (the panel shows
  // such pages embedded in a sheet at the screen's left edge).
  if (!Inside(w, screen) && Inside(f.rcInk, w)) return kPlacement;
  auto* parent = dynamic_cast<MDialogTmplWnd*>(f.pWnd->m_pParent);
  const tagMDLGRSC* t = parent ? parent->ptGetTemplate() : nullptr;
  if (!t || !Inside(f.rcInk, parent->m_rcClient)) return kCollides;
  // The parts of the ink outside the rectangle, against the other controls.
  const MRect& a = f.rcAvail;
  const MRect& ink = f.rcInk;
  std::vector<MRect> spills;
  if (ink.left < a.left) spills.push_back({ink.left, ink.top, a.left - 1, ink.bottom});
  if (ink.right > a.right) spills.push_back({a.right + 1, ink.top, ink.right, ink.bottom});
  if (ink.top < a.top) spills.push_back({ink.left, ink.top, ink.right, a.top - 1});
  if (ink.bottom > a.bottom) spills.push_back({ink.left, a.bottom + 1, ink.right, ink.bottom});
  for (int i = 0; i < t->i64NoOfControls; ++i) {
    const MWnd* c = t->atEntries[i].pWnd;
    if (!c || c == f.pWnd || !c->IsWindowVisible()) continue;
    for (const MRect& sp : spills)
      if (Overlaps(sp, c->m_rcWindow)) return kCollides;
  }
  return kFreeSpace;
}

// One text that does not fit, with the window being checked when it was drawn.
struct Overflow {
  std::string where;  // "template 3010" or "page 3010 system page"
  u16 windowId;       // the template id of the window checked
  u16 ctrlId;         // the id of the window whose context drew the text
  std::string ctrlClass;
  tagMTEXTFIT fit;
  std::string utf8;
  Spill spill;
};

// The observer's collection: reports arrive only while a window is checked.
struct Collector {
  const char* codePage = nullptr;
  std::string where;
  u16 windowId = 0;
  bool active = false;
  std::vector<Overflow> found;
  std::set<std::string> seen;
};
Collector g_fit;

void OnTextFit(const tagMTEXTFIT* f) {
  if (!g_fit.active) return;
  const Spill spill = Classify(*f);
  if (spill == kPlacement) return;
  // One report line per text: a line break shows as \n.
  std::string utf8;
  for (char c : ToUtf8(f->pu8Text, g_fit.codePage))
    utf8 += c == '\n' ? std::string("\\n") : std::string(1, c);
  Overflow o{g_fit.where, g_fit.windowId, 0, "window", *f, utf8, spill};
  if (f->pWnd) {
    o.ctrlId = f->pWnd->m_u16Id;
    o.ctrlClass = ClassName(f->pWnd->m_u16ClassCode);
  }
  o.fit.pu8Text = nullptr;  // the drawn buffer may not outlive the draw
  // The same text of the same control once in each view (redraws repeat it).
  const std::string key = o.where + " " + std::to_string(o.ctrlId) + " " + o.utf8;
  if (g_fit.seen.insert(key).second) g_fit.found.push_back(o);
}

std::string Line(const std::string& lang, const Overflow& o) {
  std::ostringstream s;
  const MRect& a = o.fit.rcAvail;
  s << lang << "  " << o.where << "  control " << o.ctrlId << " (" << o.ctrlClass << ")  ";
  if (o.fit.bLinesCut) {
    s << "needs " << o.fit.i32NeedHeight << " px high, has " << a.bottom - a.top;
  } else {
    const MRect& ink = o.fit.rcInk;
    s << o.fit.i32NeedWidth << " px wide, has " << a.right - a.left + 1;
    if (ink.left < a.left) s << ", " << a.left - ink.left << " px past the left edge";
    if (ink.right > a.right) s << ", " << ink.right - a.right << " px past the right edge";
    if (ink.top < a.top) s << ", " << a.top - ink.top << " px past the top edge";
    if (ink.bottom > a.bottom) s << ", " << ink.bottom - a.bottom << " px past the bottom edge";
  }
  s << "  \"" << o.utf8 << "\"";
  return s.str();
}

// The known list: "<lang> <window id> <control id> [text]" per line, '#'
// starts a comment. Without a text the line covers every text of the control.
struct Known {
  std::string lang;
  u16 windowId, ctrlId;
  std::string text;
};
std::vector<Known> ReadKnown() {
  std::vector<Known> known;
  std::ifstream in(std::string(VANTOR_SOURCE_DIR) + "/tests/pages/text_fit_known.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    Known k{};
    int w = 0, c = 0;
    if (!(words >> k.lang >> w >> c)) continue;
    k.windowId = static_cast<u16>(w);
    k.ctrlId = static_cast<u16>(c);
    std::getline(words >> std::ws, k.text);
    known.push_back(k);
  }
  return known;
}

bool IsKnown(const std::vector<Known>& known, const std::string& lang, const Overflow& o) {
  for (const Known& k : known)
    if (k.lang == lang && k.windowId == o.windowId && k.ctrlId == o.ctrlId &&
        (k.text.empty() || k.text == o.utf8))
      return true;
  return false;
}

class TextFit : public PageTest, public testing::WithParamInterface<std::string> {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    g_fit = Collector{};
    MfwSetTextFitObserver(OnTextFit);
  }
  void TearDown() override {
    MfwSetTextFitObserver(nullptr);
    g_fit.active = false;
    PageTest::TearDown();
  }

  // Shows the window, draws it and collects what did not fit; a window with
  // a report leaves its screen beside the report.
  void Check(MDialog& wnd, u16 id, const std::string& where, const u8* blob) {
    g_fit.where = where;
    g_fit.windowId = id;
    g_fit.active = true;
    const size_t before = g_fit.found.size();
    if (blob) wnd.m_pu8ResourceBlob = blob;
    ASSERT_TRUE(wnd.CreateModeless(&Host().MainWnd(), id, 8)) << where;
    Host().Run(2);
    g_fit.active = false;
    if (g_fit.found.size() > before) {
      std::string file = where;
      for (char& c : file)
        if (c == '/' || c == ' ') c = '_';
      HeadlessHost::SaveScreen(m_dir + "/" + file + ".png");
    }
    wnd.DestroyWindow();
    Host().Run(1);
  }

  std::string m_dir;
};

TEST_P(TextFit, EveryTextFitsItsRectangle) {
  const std::string lang = GetParam();
  const char* only = std::getenv("VANTOR_FIT_LANG");
  if (only && *only && lang != only) GTEST_SKIP() << "VANTOR_FIT_LANG=" << only;
  const rc::Language* l = rc::FindLanguage(lang);
  ASSERT_NE(l, nullptr) << lang;
  g_fit.codePage = l->codePage;
  const std::string top = std::string(VANTOR_BINARY_DIR) + "/text-fit";
  m_dir = top + "/" + lang;
  mkdir(top.c_str(), 0755);
  mkdir(m_dir.c_str(), 0755);
  theSystem.SetLanguage(l->index, false);

  const bool app = Has(ReadLanguages("application"), lang);
  const bool framework = Has(ReadLanguages("framework"), lang);
  ASSERT_TRUE(app || framework);
  // The templates as they are held: the framework's own from its blob, so an
  // application template of the same id does not stand in for it.
  // A template a page shows is checked as the page shows it: its code sets
  // some texts and replaces others by images.
  std::set<u16> pages;
  for (const PageRow& row : Pages()) pages.insert(row.templateId);
  if (framework)
    for (u16 id : TemplateIds(g_au8MfwResource, l->index)) {
      if (pages.count(id)) continue;
      MDialog dlg;
      Check(dlg, id, "framework template " + std::to_string(id), g_au8MfwResource);
    }
  if (app) {
    for (u16 id : TemplateIds(g_au8AppResource, l->index)) {
      if (pages.count(id)) continue;
      MDialog dlg;
      Check(dlg, id, "template " + std::to_string(id), nullptr);
    }
    // The pages as they show themselves, with the texts their code sets.
    for (const PageRow& row : Pages()) {
      std::unique_ptr<MDialog> page = row.make();
      Check(*page, row.templateId, "page " + std::to_string(row.templateId) + " " + row.name, nullptr);
    }
  }

  const std::vector<Known> known = ReadKnown();
  std::ofstream report(top + "/" + lang + ".txt", std::ios::trunc);
  std::string fresh;
  for (const Overflow& o : g_fit.found) {
    const std::string line = Line(lang, o);
    if (o.spill == kFreeSpace) {
      report << line << "  [runs into free space only]\n";
      continue;
    }
    const bool k = IsKnown(known, lang, o);
    report << line << (k ? "  [known]" : "") << "\n";
    if (!k) fresh += line + "\n";
  }
  EXPECT_TRUE(fresh.empty()) << "Texts wider than their rectangle (report " << top << "/" << lang
                             << ".txt):\n"
                             << fresh;
}

INSTANTIATE_TEST_SUITE_P(Languages, TextFit, testing::ValuesIn(AllLanguages()),
                         [](const testing::TestParamInfo<std::string>& p) { return p.param; });

}  // namespace
