// The texts the HTTP callback makes without a server: the HTML rewrite of
// placeholder anchors (whole and as a stream window), the placeholder texts
// of the panel, and the JSON "text" extraction.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "AppDataFixture.h"
#include "HTTPCallback.h"
#include "JsonText.h"

namespace {

// Compares the exact output of the page rewrite, the placeholder lookup, the virtual file record
// and the JSON extraction with expected texts and lengths, mostly held in tables. The page tests
// share the panel name set here, and the tables also set the application type, because both decide
// what a placeholder turns into. Rewrite gives the whole changed page, which later serves as the
// reference for the stream windows. The JSON tests need no fixture: json_wrapper leaves its
// results in the globals g_buf and g_token, so it must run before the checks that read them.
class PageRewrite : public AppDataTest {
 protected:
  void SetUp() override {
    AppDataTest::SetUp();
    // The name holds an ampersand, both angle brackets and quotes, so a missing escape shows up in
    // any row that expects kName.
    std::strcpy(data->m_au8FriendlyName, "Hall <B> & \"C\"");
  }
  static std::string Rewrite(const std::string& page) {
    // A null destination only counts: the result is the length the rewritten page needs, which
    // sizes the string for the writing call below.
    const long long n = ParseAndChangeHTML(nullptr, page.data(), 0, static_cast<long long>(page.size()));
    std::string out(static_cast<size_t>(n), '\0');
    const long long w = ParseAndChangeHTML(&out[0], page.data(), n, static_cast<long long>(page.size()));
    EXPECT_EQ(w, n) << "counting and writing give one length";
    return out;
  }
};

// The fixture's name after escaping, 34 characters long. It is an array and not a pointer, so that
// sizeof kName - 1 gives that length in the table of ids.
const char kName[] = "Hall &lt;B&gt; &amp; &quot;C&quot;";
const char kBook[] =
    "<p>&nbsp;&nbsp;&nbsp;&nbsp;<img src=\"arrow.gif\" alt=\" \" align=\"baseline\"> <a "
    "href=\"TestBook.bin\">get testbook data bin file</a> </p>";

TEST_F(PageRewrite, PlaceholderAnchorsAreReplacedWholeByTheirTextsByApplicationType) {
  // The id begins with a valid one and runs on to 314 characters, so a match on its beginning
  // alone would wrongly put the name into the page.
  const std::string longId = "IDDT_PANELNAME" + std::string(300, 'X');
  // A placeholder needs white space both after "<a" and before href; otherwise the anchor is
  // copied unchanged. A recognised one vanishes up to its closing tag even when its id yields no
  // text, hence "ab". Without a closing tag it takes the rest of the page with it, so "n and more"
  // is lost.
  struct {
    const char* what;
    u32 type;
    std::string page, want;
  } cases[] = {
      {"name", 0, "x<a href=\"DTEXT%20IDDT_PANELNAME\">name</a>y", std::string("x") + kName + "y"},
      {"upper case", 0, "<A href=\"DTEXT%20IDDT_PANELNAME\">n</A>!", std::string(kName) + "!"},
      {"line end before href", 0, "<a id=\"k\"\r\nhref=\"DTEXT%20IDDT_PANELNAME\">n</a>", kName},
      {"tab before href", 0, "<a id=k\thref=\"DTEXT%20IDDT_PANELNAME\">n</a>.", std::string(kName) + "."},
      {"last id counts", 0, "<a href=\"DTEXT%20IDDT_NONE\" x href=\"DTEXT%20IDDT_PANELNAME\">n</a>", kName},
      {"test book in type 0", 0, "a<a href=\"DTEXT%20IDDT_TESTBOOK\">t</a>b", "ab"},
      {"test book in type 3", 3, "a<a href=\"DTEXT%20IDDT_TESTBOOK\">t</a>b", std::string("a") + kBook + "b"},
      {"unknown id", 3, "a<a href=\"DTEXT%20IDDT_OTHER\">t</a>b", "ab"},
      {"id too long for its buffer", 0, "a<a href=\"DTEXT%20" + longId + "\">t</a>b", "ab"},
      {"plain anchor", 0, "<a href=\"index.htm\">DTEXT%20IDDT_PANELNAME</a>",
       "<a href=\"index.htm\">DTEXT%20IDDT_PANELNAME</a>"},
      {"no space after <a", 0, "<abbr href=\"DTEXT%20IDDT_PANELNAME\">x</abbr>",
       "<abbr href=\"DTEXT%20IDDT_PANELNAME\">x</abbr>"},
      {"href without white space", 0, "<a x=1href=\"DTEXT%20IDDT_PANELNAME\">n</a>",
       "<a x=1href=\"DTEXT%20IDDT_PANELNAME\">n</a>"},
      {"unterminated anchor", 0, "a<a href=\"DTEXT%20IDDT_PANELNAME\">n and more", std::string("a") + kName},
      {"id up to the end of the text", 0, "<a href=\"DTEXT%20IDDT_PANELNAME", kName},
      {"anchor start at the end", 0, "text <a", "text <a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The type must be set before Rewrite runs: the same test book anchor gives nothing in type 0
    // and the whole kBook paragraph in type 3.
    data->m_u32ApplicationType = c.type;
    EXPECT_EQ(Rewrite(c.page), c.want);
  }
}

// The varnix paragraph has its fixed length and shows only in type 3.
TEST_F(PageRewrite, PlaceholderTextsByIdAndApplicationType) {
  unsigned char out[HTTP_DTEXT_SIZE];
  // The expected length leaves out the terminator. Ids are matched with their case, unlike the tag
  // name of an anchor, so the lower-case id gives 0.
  struct {
    const char* id;
    u32 type;
    int len;
  } cases[] = {{"IDDT_PANELNAME", 0, static_cast<int>(sizeof kName - 1)},
               {"IDDT_TESTBOOK", 3, 132},
               {"IDDT_VARNIXFILES", 3, 279},
               {"IDDT_VARNIXFILES", 1, 0},
               {"IDDT_TESTBOOK", 2, 0},
               {"iddt_panelname", 0, 0},
               {"", 3, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    data->m_u32ApplicationType = c.type;
    EXPECT_EQ(OnGetDText(reinterpret_cast<const unsigned char*>(c.id), out, sizeof out), c.len);
    // The buffer is not cleared between rows, so a result of length 0 passes only if the
    // terminator is written for it too.
    EXPECT_EQ(std::strlen(reinterpret_cast<char*>(out)), static_cast<size_t>(c.len));
  }
  // A name whose escaped form does not fit is cut between entities.
  std::strcpy(data->m_au8FriendlyName, "&&&");
  // Each ampersand grows to five characters. Two take 10 of the 12 bytes, and a third would need
  // 15 and a terminator, so it is left out whole.
  EXPECT_EQ(OnGetDText(reinterpret_cast<const unsigned char*>("IDDT_PANELNAME"), out, 12), 10);
  EXPECT_STREQ(reinterpret_cast<char*>(out), "&amp;&amp;");
  // The longest name escaped still fits the text buffer.
  std::memset(data->m_au8FriendlyName, '"', APP_FRIENDLY_NAME - 1);
  // A quote becomes the six characters of its entity, so a remainder after dividing by 6 would
  // mean that the last one was cut.
  const int n = OnGetDText(reinterpret_cast<const unsigned char*>("IDDT_PANELNAME"), out, sizeof out);
  EXPECT_LT(n, HTTP_DTEXT_SIZE);
  EXPECT_EQ(n % 6, 0);
}

// Any window of the stream is the same part of the whole rewritten page, and
// a short destination takes only what fits.
TEST_F(PageRewrite, StreamWindowsAreSlicesOfTheWholeRewrite) {
  const std::string page =
      "<html><a href=\"DTEXT%20IDDT_PANELNAME\">n</a> and <a href=\"x.htm\">x</a> "
      "<a href=\"DTEXT%20IDDT_TESTBOOK\">t</a>end";
  const std::string whole = Rewrite(page);
  const unsigned char* src = reinterpret_cast<const unsigned char*>(page.data());
  const long long total = static_cast<long long>(page.size());
  EXPECT_EQ(GetDHtml(src, nullptr, 0, 0, total), static_cast<long long>(whole.size()));
  // The opening tag takes 6 characters and the name 34, so the windows start inside the tag (3),
  // at the name (6), within it (20) and just behind it (40).
  for (long long offset : {0LL, 3LL, 6LL, 20LL, 40LL}) {
    for (long long size : {1LL, 7LL, 25LL, 500LL}) {
      std::string got(static_cast<size_t>(size), '#');
      // GetDHtml returns the position reached in the rewritten page, not the number of bytes:
      // offset 40 with size 7 gives 47, and size 500 stops at the page's end.
      const long long reached = GetDHtml(src, reinterpret_cast<unsigned char*>(&got[0]), offset, size, total);
      const long long want = std::min(offset + size, static_cast<long long>(whole.size()));
      EXPECT_EQ(reached, want) << offset << "+" << size;
      // Without this guard a result below the offset would turn into a huge unsigned length in
      // substr.
      if (reached > offset) {
        EXPECT_EQ(got.substr(0, static_cast<size_t>(reached - offset)),
                  whole.substr(static_cast<size_t>(offset), static_cast<size_t>(reached - offset)))
            << offset << "+" << size;
      }
    }
  }
  char small[8];
  std::memset(small, '#', sizeof small);
  // The third argument limits the destination. Five bytes are written and no terminator follows,
  // so the filler behind them stays.
  EXPECT_EQ(ParseAndChangeHTML(small, page.data(), 5, total), 5);
  EXPECT_EQ(std::string(small, 8), "<html###");
}

// The stat record the server relies on for a virtual file.
TEST_F(PageRewrite, AVirtualFileIsAWorldReadableFileWithoutInodeStampedNow) {
  struct stat sb;
  // The filler makes a field that the call leaves unset differ from the zeros expected below.
  std::memset(&sb, 0x5A, sizeof sb);
  GetFileStructForSendBuffer(&sb, 1234);
  // 0x8000 marks a regular file and 0x4 gives read permission to others; the owner and group bits
  // stay clear.
  EXPECT_EQ(sb.st_mode, 0x8004u);
  EXPECT_EQ(sb.st_ino, 0u);
  EXPECT_EQ(sb.st_dev, 0u);
  EXPECT_EQ(sb.st_nlink, 0u);
  EXPECT_EQ(sb.st_size, 1234);
  EXPECT_EQ(sb.st_mtime, HostWallNow());
  EXPECT_EQ(sb.st_ctime, HostWallNow());
  EXPECT_EQ(sb.st_atime, HostWallNow());
}

TEST(JsonText, TheTextValueOfAnObjectOrOfEachObjectOfAnArray) {
  const std::string longValue(100, 'v');
  // Empty, blank and null input give -3, text that cannot be parsed gives -2. The array of 30
  // numbers is well formed yet also refused, as the number of tokens is limited. In an array a
  // later "text" replaces an earlier one, while an element without that key leaves it standing. Of
  // 100 characters 39 are kept.
  struct {
    std::string json;
    int result;
    std::string text;  // g_buf afterwards ("-" = not looked at)
  } cases[] = {
      {"{\"text\":\"hello\"}", 0, "hello"},
      {"{\"id\":1,\"text\":\"second key\"}", 0, "second key"},
      {"[{\"text\":\"one\"},{\"text\":\"two\"}]", 0, "two"},
      {"[{\"text\":\"one\"},{\"other\":\"x\"}]", 0, "one"},
      {"{\"text\":\"" + longValue + "\"}", 0, std::string(39, 'v')},
      {"{\"Text\":\"no\"}", 0, ""},
      {"{\"text\":12}", 0, "12"},
      {"", -3, ""},
      {"   ", -3, ""},
      {"{", -2, "-"},
      {"{\"text\":\"open", -2, "-"},
      {"[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30]", -2, "-"},
      {"{\"text\":\"x\"]", -2, "-"},
      // An element holding an object: the stepping meets it, never a token
      // past the parsed ones.
      {"[{\"k\":{\"text\":\"inner\"}},{\"text\":\"last\"}]", 0, "-"},
      {"[{\"a\":{\"b\":{\"c\":{}}}}]", 0, "-"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    // Cleared so that text left by the row before cannot satisfy this one.
    std::memset(g_buf, 0, sizeof g_buf);
    EXPECT_EQ(json_wrapper(c.json.c_str()), c.result);
    if (c.text != "-") {
      EXPECT_EQ(std::string(g_buf), c.text);
    }
    // Checked for the "-" rows too: whatever the result, the buffer must stay terminated within
    // its size.
    EXPECT_LT(std::strlen(g_buf), sizeof g_buf);
  }
  EXPECT_EQ(json_wrapper(nullptr), -3);
}

TEST(JsonText, KeysAreLookedForAtEveryOtherTokenBelowTheCount) {
  // Fills g_token for the lookups below: 0 is the object, 1 and 2 are "a" and its value, 3 and 4
  // are "text" and its value.
  ASSERT_EQ(json_wrapper("{\"a\":\"text\",\"text\":\"b\"}"), 0);
  // Must hold the same characters as the text just parsed, since the tokens are used together with
  // it.
  const char* js = "{\"a\":\"text\",\"text\":\"b\"}";
  // The value "text" at token 2 is no key; the key at token 3 gives token 4.
  EXPECT_EQ(json_find_token_value_string(js, g_token, 5, "text"), 4);
  EXPECT_EQ(json_find_token_value_string(js, g_token, 4, "text"), -1);  // its value would be past the count
  EXPECT_EQ(json_find_token_value_string(js, g_token, 5, "a"), 2);
  // "b" occurs only as a value, at token 4, where no key is looked for.
  EXPECT_EQ(json_find_token_value_string(js, g_token, 5, "b"), -1);
  EXPECT_EQ(analyze_json_object(js, &g_token[0], 5), 0);
  EXPECT_STREQ(g_buf, "b");
  EXPECT_EQ(analyze_json_object(js, &g_token[1], 4), -1);  // a string is no object
}

}  // namespace
