// Every text of the panel fits where it is drawn, in every language the
// resource blobs offer: each dialog template of the application's and the
// framework's blob as the template holds it (a template that a page of the
// page table shows is checked as that page shows it, with the texts its code
// sets), drawn headless with the text-fit observer set. A text whose ink runs
// past its control's rectangle (cut off whenever a window overlaps the text,
// drawn over its neighbours otherwise), or whose wrapped lines run out of rows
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
#include <map>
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

bool Inside(const MRect& inner, const MRect& outer) {
  return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
         inner.bottom <= outer.bottom;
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

// One text that does not fit, with the window being checked when it was drawn.
struct Overflow {
  std::string where;  // "template 3010" or "page 3010 system page"
  u16 windowId;       // the template id of the window checked
  u16 ctrlId;         // the id of the window whose context drew the text
  std::string ctrlClass;
  tagMTEXTFIT fit;
  std::string utf8;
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
  if (OffScreenPlacement(*f)) return;
  // One report line per text: a line break shows as \n.
  std::string utf8;
  for (char c : ToUtf8(f->pu8Text, g_fit.codePage))
    utf8 += c == '\n' ? std::string("\\n") : std::string(1, c);
  Overflow o{g_fit.where, g_fit.windowId, 0, "window", *f, utf8};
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

class TextFitBase : public PageTest {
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
    ++m_iChecked;
    Host().Run(2);
    g_fit.active = false;
    if (g_fit.found.size() > before && !m_dir.empty()) {
      std::string file = where;
      for (char& c : file)
        if (c == '/' || c == ' ') c = '_';
      HeadlessHost::SaveScreen(m_dir + "/" + file + ".png");
    }
    wnd.DestroyWindow();
    Host().Run(1);
  }

  std::string m_dir;  // where screens go; empty: none
  int m_iChecked = 0;
};

// A template of our own: each control class reports what its drawing cuts
// off, and only that, against the rectangle the control draws its text in.
class TextFitMeasure : public TextFitBase {};

TEST_F(TextFitMeasure, ControlsReportTheirOwnOverflowsOnly) {
  rc::Compiler c;
  ASSERT_TRUE(c.SetLanguages({"en"}));
  ASSERT_TRUE(c.AddText("dialogs",
                        "DIALOG 7000 200 120\n"
                        "CAPTION en \"Fit\"\n"
                        "CONTROL 100 button 4 4 40 16\nTEXT en \"OK\"\n"
                        "CONTROL 101 button 60 4 40 16\nTEXT en \"All of it at once and then some more\"\n"
                        "CONTROL 102 check 4 30 60 14\nTEXT en \"On\"\n"
                        "CONTROL 103 check 4 50 60 14\nTEXT en \"A check box text far too long\"\n"
                        "CONTROL 104 text 70 50 60 14\nTEXT en \"x\"\n"
                        "CONTROL 105 check 4 70 60 14\nTEXT en \"Another text far too long\"\n"
                        "CONTROL 106 text 4 90 30 14\nTEXT en \"Unbreakablewordwiderthanitsbox\"\n",
                        "fit.dlg"))
      << c.Errors()[0];
  ASSERT_TRUE(c.Build());
  const rc::Bytes blob = c.Blob();
  theSystem.SetLanguage(rc::FindLanguage("en")->index, false);
  m_dir = std::string(VANTOR_BINARY_DIR) + "/text-fit";
  mkdir(m_dir.c_str(), 0755);
  MDialog dlg;
  Check(dlg, 7000, "fixture", blob.data());
  // 101 wraps into more lines than it holds, 103 and 105 run past their
  // right edge (into control 104, and into the free space the drawing may
  // still cut off when a window overlaps the text), 106 is one word wider
  // than its control.
  std::map<u16, bool> got;
  for (const Overflow& o : g_fit.found) got[o.ctrlId] = o.fit.bLinesCut;
  const std::map<u16, bool> want = {{101, true}, {103, false}, {105, false}, {106, false}};
  EXPECT_EQ(got, want);
}

class TextFit : public TextFitBase, public testing::WithParamInterface<std::string> {};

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

  const bool app = Has(BlobLanguages("application"), lang);
  const bool framework = Has(BlobLanguages("framework"), lang);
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
  report << "# " << lang << ": " << m_iChecked << " windows checked, " << g_fit.found.size()
         << " texts that do not fit\n";
  std::string fresh;
  for (const Overflow& o : g_fit.found) {
    const std::string line = Line(lang, o);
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
