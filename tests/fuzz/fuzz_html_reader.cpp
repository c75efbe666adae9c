// Arbitrary bytes as a help page: every word is read with the system fonts
// and a notification target for custom-drawn elements, collecting updates.
// Whatever the page holds, each word stays inside its buffer and the state's,
// every read moves on or ends the page, and nothing is read past the NUL.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzSeeds.h"
#include "MCmdTarget.h"
#include "MDC.h"
#include "MHtmlReader.h"

namespace {

struct Target : MCmdTarget {
  i64 i64OnMessage(u16 msg, u16 code, i64 lParam) override {
    if (msg == MFWMSG_NOTIFY && code == HTML_NOTIFY_CUSTOMDRAW) {
      // A target that moves the rectangle around.
      tagMHTMLDRAW* d = reinterpret_cast<tagMHTMLDRAW*>(lParam);
      d->right += d->iId & 15;
    }
    return 0;
  }
};

[[maybe_unused]] void Run(const u8* data, size_t size) {
  // Exactly the bytes given, then the NUL that ends every page.
  u8* page = static_cast<u8*>(std::malloc(size + 1));
  if (size) std::memcpy(page, data, size);
  page[size] = 0;

  static MDC dc;
  static Target target;
  HTMLAccess reader;
  i64 current = 3;
  reader.m_pDC = &dc;
  reader.m_pNotifyWnd = &target;
  reader.m_pi64CurrentPage = &current;
  reader.m_u8CollectUpdates = 1;
  tagMHF state;
  int pos = 0, next = 0;
  tagMRECT line = {2, 2, 780, 22}, box;
  for (;;) {
    u8 word[HTML_WORD_MAX + 1];
    reader.ReadHtmlWord(page, &pos, &next, &line, &box, nullptr, &state, word);
    if (std::strlen(reinterpret_cast<char*>(word)) > HTML_WORD_MAX) std::abort();
    if (strnlen(state.tCtrl.szCaption, HTML_CAPTION_SIZE) > HTML_TOKEN_MAX) std::abort();
    if (next < 0 || (next == 0 && page[0] == 0)) break;
    if (next <= pos || static_cast<size_t>(next) > size) std::abort();
    pos = next;
  }
  reader.NeedUpdate(static_cast<int>(size));
  reader.NeedUpdate(5, static_cast<int>(size));
  std::free(page);
}

}  // namespace

#ifdef VANTOR_FUZZ_SEEDS
int main(int argc, char** argv) {
  if (argc < 2) return 1;
  const char* seeds[] = {
      "<p><b>Lights</b> are switched&nbsp;on &amp; off.<br>Next</p>",
      "<ul><li>one<li>two</ul><hr><blockquote>quote</blockquote>",
      "<font size=\"5\">big</font> <big>x</big> <small>y</small>",
      "<a href=\"12#3\">link</a> <a href=\"#4\" name=\"2\">up</a> <a cref=\"7\">do</a>",
      ("<a cdrw=\"5\" type=\"24\" width=\"80\" height=\"30\" lheight=\"4\" caption=\"List\" items=\"3\" "
       "columns=\"2\" hgrid=\"true\" vgrid=\"False\" autoupdate=\"250\"> </a>"),
      "<a cdrw=\"9\" xleft=\"40\" width=\"50\" autoupdate=\"0\">gauge</a><img src=\"3\" hspace=\"2\" "
      "vspace=\"1\">",
      "&Auml;&szlig;&quot;&bogus;&x <b",
  };
  return bWriteFuzzSeeds(argv[1], seeds) ? 0 : 1;
}
#else
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Run(data, size);
  return 0;
}
#endif
