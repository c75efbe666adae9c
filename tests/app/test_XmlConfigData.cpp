// ConfigData.xml: the one-shot import into the data model, its readers and
// the shared XML helpers.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "AppDataFixture.h"
#include "MConfigData.h"
#include "XmlConfigData.h"

namespace {
// This is a global because the reporter is a plain function pointer and cannot carry a reference
// to the test.
std::vector<std::string> g_reports;
void vRecordReport(const char* line) { g_reports.push_back(line); }

// What the import may change.
struct Imported {
  std::array<u32, 24> curve;
  u32 winterRise, winterSet, summerRise, summerSet;
  u8 north;
  // Each entry packs one step of the key table as W, R, G, B from the highest byte to the lowest.
  std::array<u32, 48> rgb;
  bool operator==(const Imported& o) const {
    return curve == o.curve && winterRise == o.winterRise && winterSet == o.winterSet &&
           summerRise == o.summerRise && summerSet == o.summerSet && north == o.north && rgb == o.rgb;
  }
};

// Joins value(0) to value(n - 1) with commas and no trailing one; n = 3 with the index itself
// gives "0,1,2".
std::string List(int n, const std::function<u32(int)>& value) {
  std::string s;
  for (int i = 0; i < n; i++) s += (i ? "," : "") + std::to_string(value(i));
  return s;
}

std::string Circadian(const std::string& inner) {
  return "<CircadianDayLight>" + inner + "</CircadianDayLight>";
}
std::string Rgb(const std::string& inner) { return "<RgbButton><Table>" + inner + "</Table></RgbButton>"; }
std::string Config(const std::string& inner) {
  return "<?xml version=\"1.0\"?>\n<Configuration>" + inner + "</Configuration>\n";
}
std::string Elem(const std::string& name, const std::string& text) {
  return "<" + name + ">" + text + "</" + name + ">";
}

class XmlImport : public AppDataTest {
 protected:
  void SetUp() override {
    AppDataTest::SetUp();
    g_reports.clear();
    vSetConfigDataXmlReporter(vRecordReport);
    // Stored values that differ from every file below.
    for (int i = 0; i < 24; i++) data->m_au32CircadianCurve[i] = 3000 + i;
    // Times are minutes after midnight: 470 is 07:50 and 1190 is 19:50.
    data->m_u32MidwinterSunrise = 470, data->m_u32MidwinterSunset = 950;
    data->m_u32MidsummerSunrise = 240, data->m_u32MidsummerSunset = 1190;
    data->m_bCircadianNorth = 1;
    // The largest factor is 48, and 4 * 48 = 192 still fits a byte, so no byte carries into the
    // next and all 48 entries differ.
    for (int i = 0; i < 48; i++) data->m_au32RgbPlusMinusTable[i] = 0x01020304u * (i + 1);
    // A position other than 0 lets a test see that importing a key table sets it back.
    data->m_u32RgbPlusMinusIndex = 7;
  }
  // The reporter is global state and has to be taken out again, or later tests would go on writing
  // into g_reports.
  void TearDown() override {
    vSetConfigDataXmlReporter(nullptr);
    AppDataTest::TearDown();
  }
  // Takes a copy of all the values an import may change. Tests take it before the import, apply
  // the expected change and compare it with a second copy, which also catches changes nobody
  // expected.
  Imported Now() const {
    Imported s;
    std::memcpy(s.curve.data(), data->m_au32CircadianCurve, sizeof data->m_au32CircadianCurve);
    s.winterRise = data->m_u32MidwinterSunrise, s.winterSet = data->m_u32MidwinterSunset;
    s.summerRise = data->m_u32MidsummerSunrise, s.summerSet = data->m_u32MidsummerSunset;
    s.north = data->m_bCircadianNorth;
    std::memcpy(s.rgb.data(), data->m_au32RgbPlusMinusTable, sizeof s.rgb);
    return s;
  }
  // Imports the file (none for a null text); the number of saves.
  int Import(const std::string* text, bool* result = nullptr) {
    if (text) home.Write("ConfigData.xml", *text);
    int saves = 0;
    // The save callback only counts and reports success, so nothing is written to ConfigData.bin.
    // The file must be gone afterwards, deleted or set aside, which is why the test of a failing
    // save calls the import directly.
    const bool r = bConfigDataXml(*data, [&] { return ++saves, true; });
    if (result) *result = r;
    EXPECT_FALSE(home.Exists("ConfigData.xml"));
    return saves;
  }
};

const std::string kFullFile = Config(
    Circadian(Elem("Table", List(24, [](int i) { return 2000 + 100 * i; })) +
              Elem("MidwinterSunrise", "08:10") + Elem("MidwinterSunset", "16:20") +
              Elem("MidsummerSunrise", "04:54") + Elem("MidsummerSunset", "20:59")) +
    Rgb(Elem("R", List(48, [](int i) { return i; })) + Elem("G", List(48, [](int i) { return 100 + i; })) +
        Elem("B", List(48, [](int i) { return 200 + i; })) +
        Elem("W", List(48, [](int i) { return 255 - i; }))));

TEST_F(XmlImport, FileSetsCurveSolsticeAndKeyTableAndIsDeleted) {
  bool result = false;
  EXPECT_EQ(Import(&kFullFile, &result), 1);
  EXPECT_TRUE(result);
  // Starting from the imported state is no shortcut, because every member is overwritten below
  // before the comparison.
  Imported want = Now();
  for (int i = 0; i < 24; i++) want.curve[i] = 2000 + 100 * i;
  // 08:10 is 8 * 60 + 10 = 490 and 16:20 is 980. Winter times are taken as they stand.
  want.winterRise = 490, want.winterSet = 980;
  // 04:54 is 294 and 20:59 is 1259, each less 60.
  want.summerRise = 234, want.summerSet = 1199;  // the file's times one hour earlier
  // The midsummer day (965 minutes) is longer than the midwinter day (490), which makes it the
  // northern hemisphere.
  want.north = 1;
  // For i = 1 this is 254, 1, 101 and 201, or 0xFE0165C9. The index is unsigned so that 255 << 24
  // does not overflow an int.
  for (u32 i = 0; i < 48; i++) want.rgb[i] = (255 - i) << 24 | i << 16 | (100 + i) << 8 | (200 + i);
  EXPECT_EQ(Now(), want);
  EXPECT_EQ(data->m_u32RgbPlusMinusIndex, 0u);
  EXPECT_TRUE(g_reports.empty()) << g_reports[0];
}

// Files that import nothing: deleted, nothing changed, nothing saved; every
// one but the missing file reported once.
TEST_F(XmlImport, FilesThatImportNothing) {
  const std::string deep = Config(std::string(3000, '<') + "a>");
  // Well-formed, and with the key table inside: only the bound refuses it.
  std::string nested;
  for (int i = 0; i < 1100; i++) nested += "<a>";
  nested += Rgb(Elem("R", List(48, [](int) { return 1; })));
  for (int i = 0; i < 1100; i++) nested += "</a>";
  nested = Config(nested);
  // The key table behind the comment is valid, so only the size of the file can be the reason for
  // refusing it.
  const std::string big =
      Config("<!--" + std::string(300 * 1024, 'x') + "-->" + Rgb(Elem("R", List(48, [](int) { return 1; }))));
  // The texts are pointers so that the missing file can be null. The binary text gives its length
  // because it begins with a NUL. The cut at 60 bytes falls right after "<R>1,", and the 0xE8 that
  // follows announces a three-byte character that never comes.
  const struct {
    const char* name;
    const std::string* text;
  } cases[] = {
      {"missing", nullptr},
      {"syntax error", new std::string(Config("<RgbButton><Table></RgbButton>"))},
      {"truncated", new std::string(kFullFile.substr(0, kFullFile.size() / 2))},
      {"other root",
       new std::string("<Settings>" + Rgb(Elem("R", List(48, [](int) { return 1; }))) + "</Settings>")},
      {"empty", new std::string("")},
      {"binary", new std::string("\x00\xff<\x01", 4)},
      {"cut off in a character inside a text",
       new std::string(Config(Rgb("<R>1,2,")).substr(0, 60) + "\xe8\x03")},
      {"oversized", &big},
      {"deep nesting", &nested},
      {"many openings", &deep},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    g_reports.clear();
    const Imported before = Now();
    bool result = false;
    EXPECT_EQ(Import(c.text, &result), 0);
    // A file that cannot be used still counts as success. The result turns false when the stored
    // values themselves had to be replaced, as the test of inconsistent stored times shows.
    EXPECT_TRUE(result);
    EXPECT_EQ(Now(), before);
    EXPECT_EQ(g_reports.size(), c.text ? 1u : 0u);
    // Only the strings made with new in the table are freed; the other three point to local
    // variables.
    if (c.text != &big && c.text != &nested && c.text != &deep) delete c.text;
  }
}

// Parts of a file: what each changes of the stored values, whether it is
// reported, and the import's result.
TEST_F(XmlImport, WhatEachPartOfAFileChanges) {
  const std::string r48 = Elem("R", List(48, [](int i) { return 10 + i; }));
  // Values are refused as a unit: one bad number drops the whole list, and one bad or missing time
  // drops both times of its pair. The midwinter and midsummer pairs are independent, so a file may
  // bring just one of them.
  const struct {
    const char* name;
    std::string body;
    std::function<void(Imported&)> change;
    bool reported;
    bool result;
    std::function<void(MdimoraAppData&)> before = nullptr;
  } cases[] = {
      {"empty root", "", [](Imported&) {}, false, true},
      {"only a complete R list", Rgb(r48),
       [](Imported& s) {
         // Colours without a list of their own become 255, so the first entry is 0xFF0AFFFF with R
         // = 10.
         for (u32 i = 0; i < 48; i++) s.rgb[i] = 0xFF00FFFFu | (10 + i) << 16;
       },
       false, true},
      {"RgbButton without Table", "<RgbButton>" + r48 + "</RgbButton>", [](Imported&) {}, false, true},
      {"R with a value above 255", Rgb(Elem("R", List(48, [](int i) { return i == 5 ? 256 : i; }))),
       [](Imported&) {}, true, true},
      {"R with 40 values", Rgb(Elem("R", List(40, [](int i) { return i; }))), [](Imported&) {}, true, true},
      {"G with a 40-digit field",
       Rgb(Elem("G", std::string(40, '1') + "," + List(47, [](int) { return 1; }))), [](Imported&) {}, true,
       true},
      {"curve of 23 values", Circadian(Elem("Table", List(23, [](int) { return 3000; }))), [](Imported&) {},
       true, true},
      {"curve value of 99999 K",
       Circadian(Elem("Table", List(24, [](int i) { return i == 3 ? 99999 : 4000; }))), [](Imported&) {},
       true, true},
      {"curve with hours off (0 K)",
       Circadian(Elem("Table", List(24, [](int i) { return i < 6 ? 0 : 4000; }))),
       [](Imported& s) {
         // 0 K is accepted as an hour switched off, whereas 99999 K makes the whole curve invalid.
         for (int i = 0; i < 24; i++) s.curve[i] = i < 6 ? 0 : 4000;
       },
       false, true},
      {"midsummer sunset 25:00",
       Circadian(Elem("MidsummerSunrise", "04:54") + Elem("MidsummerSunset", "25:00")), [](Imported&) {},
       true, true},
      {"midwinter sunset before sunrise",
       Circadian(Elem("MidwinterSunrise", "16:00") + Elem("MidwinterSunset", "08:00")), [](Imported&) {},
       true, true},
      {"midwinter sunrise alone", Circadian(Elem("MidwinterSunrise", "08:00")), [](Imported&) {}, true, true},
      {"midwinter pair only", Circadian(Elem("MidwinterSunrise", "7:45") + Elem("MidwinterSunset", "16:30")),
       [](Imported& s) { s.winterRise = 465, s.winterSet = 990; }, false, true},
      {"midsummer day shorter: southern hemisphere",
       Circadian(Elem("MidwinterSunrise", "04:00") + Elem("MidwinterSunset", "22:00") +
                 Elem("MidsummerSunrise", "08:00") + Elem("MidsummerSunset", "16:00")),
       [](Imported& s) {
         // The file's midwinter day lasts 18 hours and its midsummer day 8, so the pairs change
         // places. The long day is stored as summer: 04:00 gives 240 - 60 = 180 and 22:00 gives
         // 1320 - 60 = 1260. The short day becomes winter, unshifted.
         s.north = 0;
         s.summerRise = 180, s.summerSet = 1260;  // the long day, one hour earlier
         s.winterRise = 480, s.winterSet = 960;
       },
       false, true},
      {"curve only: stored times are not moved again",
       Circadian(Elem("Table", List(24, [](int) { return 4200; }))), [](Imported& s) { s.curve.fill(4200); },
       false, true},
      {"curve only: a southern panel stays southern",
       Circadian(Elem("Table", List(24, [](int) { return 4200; }))), [](Imported& s) { s.curve.fill(4200); },
       false, true, [](MdimoraAppData& d) { d.m_bCircadianNorth = 0; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    // This has to run before the copy is taken, so that the altered setting belongs to the
    // expected values.
    if (c.before) c.before(*data);
    Imported want = Now();
    c.change(want);
    const std::string file = Config(c.body);
    bool result = false;
    // A file with the right root is saved once even if it is empty or all its values are refused,
    // unlike the files above that cannot be read at all.
    EXPECT_EQ(Import(&file, &result), 1);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(Now(), want);
    EXPECT_EQ(g_reports.size(), c.reported ? 1u : 0u);
    // A refused value keeps the file aside instead of deleting it.
    EXPECT_EQ(tGetConfigDataXmlRefusal().i32State,
              c.reported ? XmlConfigData::LOAD_VALUES_REFUSED : XmlConfigData::LOAD_MISSING);
    // The name of the kept file is set exactly when a value was refused.
    EXPECT_EQ(tGetConfigDataXmlRefusal().strKeptAs.empty(), !c.reported);
  }
}

// Bytes that are not UTF-8 (a Latin-1 comment, a sequence cut off at the end
// of the file) are read one by one: the key table still imports.
TEST_F(XmlImport, TextThatIsNotUtf8) {
  const std::string r = Rgb(Elem("R", List(48, [](int i) { return i; })));
  // 0xE9 is a Latin-1 letter and no complete UTF-8 character. The last text ends after three bytes
  // of a four-byte character.
  const std::string cases[] = {
      Config("<!-- caf\xe9 -->" + r),
      Config(r) + "\xe8\x03",
      Config(r) + "<!-- \xf0\x9f\x98",
  };
  for (const std::string& file : cases) {
    SCOPED_TRACE(file.substr(file.size() - 8));
    SetUp();
    Imported want = Now();
    // Only R is given, so W, G and B are 255 in each entry.
    for (u32 i = 0; i < 48; i++) want.rgb[i] = 0xFF00FFFFu | i << 16;
    EXPECT_EQ(Import(&file), 1);
    EXPECT_EQ(Now(), want);
  }
}

TEST_F(XmlImport, InconsistentStoredTimesFallBackToTheDefaults) {
  data->m_u32MidwinterSunrise = 0;  // e.g. a damaged stored configuration
  // A second model supplies the default values, so the test does not repeat their numbers.
  MdimoraAppData defaults;
  defaults.bInitSolstice(true);
  const std::string file = Config(Circadian(Elem("Table", List(24, [](int) { return 4000; }))));
  bool result = true;
  EXPECT_EQ(Import(&file, &result), 1);
  // False tells the caller that defaults had to be put in place, though the result is still saved.
  EXPECT_FALSE(result);
  // The fallback replaces the curve as well, so the valid 4000 K curve from the file does not
  // survive it.
  EXPECT_EQ(0, std::memcmp(data->m_au32CircadianCurve, defaults.m_au32CircadianCurve,
                           sizeof defaults.m_au32CircadianCurve));
  EXPECT_EQ(data->m_u32MidwinterSunrise, defaults.m_u32MidwinterSunrise);
  EXPECT_EQ(data->m_u32MidsummerSunset, defaults.m_u32MidsummerSunset);
  EXPECT_EQ(g_reports.size(), 1u);
  // The file's own values were all taken: it is not refused.
  EXPECT_TRUE(tGetConfigDataXmlRefusal().strKeptAs.empty());
}

// The file is the only copy of an import until ConfigData.bin holds it: a
// save that fails (here the data file cannot be created) keeps the file and
// says so; the next start imports it again, and once the save succeeds the
// file is gone and ConfigData.bin holds the imported table.
TEST_F(XmlImport, AFailedSaveKeepsTheFileForTheNextStart) {
  const std::string file = Config(Rgb(Elem("R", List(48, [](int i) { return i; }))));
  home.Write("ConfigData.xml", file);
  // The path is global. It is put back right after the import, before any assertion that could
  // leave the test early and hand the broken path to later tests.
  const LString stored = strDataStoreFile;
  strDataStoreFile = (home.Path() + "no-such-folder/ConfigData.bin").c_str();
  // The return value stays true when the save fails; the failure shows only in the report and in
  // the file left in place.
  EXPECT_TRUE(bConfigDataXml(*data, [&] { return data->bSaveAll(); }));
  strDataStoreFile = stored;
  EXPECT_EQ(home.Read("ConfigData.xml"), file);
  ASSERT_EQ(g_reports.size(), 1u);
  EXPECT_NE(g_reports[0].find("kept"), std::string::npos) << g_reports[0];
  EXPECT_FALSE(home.Exists("ConfigData.bin"));

  // The next start: a fresh data model, the import again, and this time saved.
  SetUp();
  EXPECT_TRUE(bConfigDataXml(*data, [&] { return data->bSaveAll(); }));
  EXPECT_FALSE(home.Exists("ConfigData.xml"));
  EXPECT_TRUE(g_reports.empty()) << g_reports[0];
  // The model is made afresh once more, so the table compared below can only come from
  // ConfigData.bin.
  SetUp();
  ASSERT_EQ(MConfigData::tLoad(*data), MConfigData::LOADED);
  for (u32 i = 0; i < 48; i++) EXPECT_EQ(data->m_au32RgbPlusMinusTable[i], 0xFF00FFFFu | i << 16) << i;
}

// ---- the readers ---------------------------------------------------------------------------

TEST(XmlConfigDataReaders, Lists) {
  // Only digits and commas matter: the sign in "-5" is dropped and "1 2" becomes 12. The list
  // fails if one of the n fields is empty, missing or beyond 32 bits, and that field is then 0,
  // while fields after the n-th are ignored. A field may have 35 digits, leading zeros included.
  const struct {
    const char* text;
    u16 n;
    bool ok;
    std::vector<u32> values;
  } cases[] = {
      {"10, 20,30", 3, true, {10, 20, 30}},
      {"-5", 1, true, {5}},
      {"1 2", 1, true, {12}},
      {"1,,3", 3, false, {1, 0, 3}},
      {"1,2", 3, false, {1, 2, 0}},
      {"1,2,3,4", 3, true, {1, 2, 3}},
      {"", 0, true, {}},
      {"x", 0, true, {}},
      {"4294967295", 1, true, {4294967295u}},
      {"4294967296", 1, false, {0}},
      {"00000000000000000000000000000000007", 1, true, {7}},     // 35 digits
      {"000000000000000000000000000000000007,1", 2, false, {}},  // 36 digits
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    u32 values[8];
    // The fill pattern makes sure that an expected 0 was really written by the parser.
    std::memset(values, 0xAB, sizeof values);
    EXPECT_EQ(XmlConfigData::bParseList(c.text, values, c.n), c.ok);
    // Rows without expected values leave the output unchecked, so callers should not count on its
    // content after such a failure.
    for (size_t i = 0; i < c.values.size(); i++) EXPECT_EQ(values[i], c.values[i]) << i;
  }
  u32 v = 9;
  EXPECT_FALSE(XmlConfigData::bParseList(nullptr, &v, 1));
}

TEST(XmlConfigDataReaders, Clocks) {
  // With one colon the text is hours and minutes, so 23 : 59 gives 23 * 60 + 59 = 1439, and
  // missing hours count as 0 but missing minutes are an error. "730" and "1:2:3" are not split:
  // their digits are read as one number of minutes, 730 and 123.
  const struct {
    const char* text;
    bool ok;
    u32 minutes;
  } cases[] = {
      {"7:30", true, 450},
      {"07:30", true, 450},
      {"730", true, 730},
      {"7:", false, 0},
      {"7", false, 0},
      {"", false, 0},
      {" 23 : 59 ", true, 1439},
      {":30", true, 30},
      {"1:2:3", true, 123},
      {"99999999999999999999:00", false, 0},                   // hours beyond 32 bits of minutes
      {"0000000000000000000000000000000000001:00", false, 0},  // a field over 35 digits
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The 77 shows that a refused text sets the result to 0 instead of leaving it alone.
    u32 minutes = 77;
    EXPECT_EQ(XmlConfigData::bParseClock(c.text, minutes), c.ok);
    EXPECT_EQ(minutes, c.minutes);
  }
}

TEST(XmlHelpers, FindElementValueEndsAtANamedElementWithoutText) {
  TiXmlDocument doc;
  doc.Parse(
      "<r>"
      "<g><x/><x>hidden</x></g>"  // an empty x ends the search within g ...
      "<x>second</x>"             // ... and it goes on after g
      "<h><y>deep</y></h>"
      "<z/><z>never</z>"  // an empty z directly below r ends it
      "</r>");
  ASSERT_FALSE(doc.Error());
  TiXmlElement* r = doc.RootElement();
  EXPECT_STREQ(xml_find_element_value(r, "x"), "second");
  EXPECT_STREQ(xml_find_element_value(r, "y"), "deep");
  // A null result therefore does not prove that the element is missing; it may be there without
  // text.
  EXPECT_EQ(xml_find_element_value(r, "z"), nullptr);
  EXPECT_EQ(xml_find_element_value(r, "none"), nullptr);
  EXPECT_EQ(xml_find_element_value(nullptr, "x"), nullptr);

  // The n-th match, depth first, without searching inside a match.
  TiXmlDocument list;
  list.Parse("<r><a id='1'><a id='inner'/></a><b><a id='2'/></b><a id='3'/></r>");
  ASSERT_FALSE(list.Error());
  r = list.RootElement();
  const struct {
    int n;
    const char* id;
    // The count is passed by reference and goes down by one with each match. Asking for the fourth
    // of three leaves 1, which tells the caller how many were lacking.
    int left;
  } cases[] = {{1, "1", 0}, {2, "2", 0}, {3, "3", 0}, {4, nullptr, 1}, {0, nullptr, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    // The search changes its count, so it gets a copy. If the inner element were counted, n = 2
    // would return it instead of "2".
    int n = c.n;
    TiXmlElement* e = xml_find_element(r, "a", n);
    EXPECT_EQ(n, c.left);
    if (c.id) {
      ASSERT_NE(e, nullptr);
      EXPECT_STREQ(e->Attribute("id"), c.id);
    } else {
      EXPECT_EQ(e, nullptr);
    }
  }
  int n = 1;
  EXPECT_EQ(xml_find_element(nullptr, "a", n), nullptr);
}

TEST(XmlHelpers, CopiesAndNumbers) {
  char dst[4];
  // n is the room in the destination including the NUL, so "abcd" would need 5. The copy is all or
  // nothing: it never cuts a text short, and returns null when the text does not fit.
  const struct {
    const char* src;
    size_t n;
    bool copied;
    const char* after;
  } copies[] = {
      {"abc", 4, true, "abc"},   // fits with its NUL
      {"abcd", 4, false, "zz"},  // one too long: nothing copied
      {"", 1, true, ""},        {"a", 0, false, "zz"}, {nullptr, 4, true, ""},  // a null source empties
      {nullptr, 0, true, "zz"},  // ... unless there is no room at all
  };
  for (const auto& c : copies) {
    SCOPED_TRACE(c.src ? c.src : "(null)");
    // The old content shows whether a refused copy left the destination untouched.
    std::strcpy(dst, "zz");
    char* r = strncpy_safe(dst, c.src, c.n);
    EXPECT_EQ(r, c.copied ? dst : nullptr);
    EXPECT_STREQ(dst, c.after);
  }
  EXPECT_EQ(strncpy_safe(nullptr, "a", 4), nullptr);

  // Reading stops at the first character that is not part of a decimal number, so "0x1F" gives 0.
  // Values out of range stop at the limit of the type: 99999999999 becomes 2147483647 as an int
  // but fits 64 bits unchanged. The lowest int is written as a subtraction because 2147483648 is
  // not an int literal.
  const struct {
    const char* text;
    int i;
    i64 ll;
  } numbers[] = {
      {"42", 42, 42},
      {"  -17xyz", -17, -17},
      {"abc", 0, 0},
      {"", 0, 0},
      {nullptr, 0, 0},
      {"99999999999", 2147483647, 99999999999ll},
      {"-99999999999", -2147483647 - 1, -99999999999ll},
      {"99999999999999999999999", 2147483647, 9223372036854775807ll},
      {"0x1F", 0, 0},
  };
  for (const auto& c : numbers) {
    SCOPED_TRACE(c.text ? c.text : "(null)");
    EXPECT_EQ(atoi_safe(c.text), c.i);
    EXPECT_EQ(i64AtollSafe(c.text), c.ll);
  }
}
}  // namespace
