// The resource compiler: exact record bytes, the dump of what it wrote, the
// filling of missing translations and the sources it must refuse.
#include <gtest/gtest.h>

#include "RcCompiler.h"

namespace {

// One input of the compiler. The name is more than a label: errors begin with it ("s.str:2:"), and
// html and custom sources take their id from it, so "help/7.en.html" is English page 7 and "9.bin"
// is record 9. The text ends at its first zero byte.
struct Source {
  const char* kind;
  const char* name;
  const char* text;
};

// Runs a whole compilation: languages first, then the sources in order, then the build. AddText
// stands to the left of "&& ok" so that later sources are still added after one has failed; Build
// runs only when all were accepted.
bool Compile(rc::Compiler* c, const std::vector<std::string>& langs, const std::vector<Source>& sources) {
  bool ok = c->SetLanguages(langs);
  for (const Source& s : sources) ok = c->AddText(s.kind, s.text, s.name) && ok;
  return ok && c->Build();
}

// Uses EXPECT because ASSERT needs a function returning void. When the dump fails, the text it
// left in out becomes the failure message.
std::string DumpOf(const rc::Compiler& c) {
  std::string out;
  EXPECT_TRUE(rc::Dump(c.Blob(), &out)) << out;
  return out;
}

TEST(Rescomp, WritesExactRecordBytes) {
  rc::Compiler c;
  ASSERT_TRUE(Compile(&c, {"en", "cs"}, {{"strings", "a.str", "300 en \"ac\"\n300 cs \"\xC4\x8D\"\n"}}));
  // The first four bytes hold the size of the records, not counting themselves: 12 + 11 = 23. A
  // record's own length does include its nine header bytes (id 2, kind 2, language 1, length 4),
  // so "ac" with its final zero gives 9 + 3 = 12.
  const rc::Bytes expected = {
      23,   0,    0, 0,                                 // bytes of records
      0x2C, 0x01, 3, 0, 1,  12, 0, 0, 0, 'a',  'c', 0,  // id 300, string, English
      0x2C, 0x01, 3, 0, 20, 11, 0, 0, 0, 0xE8, 0,       // Czech: c with caron is 0xE8 in code page 1250
  };
  EXPECT_EQ(c.Blob(), expected);
}

TEST(Rescomp, DumpListsEveryKindOfRecord) {
  rc::Compiler c;
  // "*" stores one record for every language, and "*:ru" does the same but encodes the text in the
  // Russian code page, which turns the four UTF-8 bytes of entry 14 into two. The dialog gets one
  // template per offered language with the same geometry.
  ASSERT_TRUE(Compile(
      &c, {"en", "de"},
      {{"strings", "s.str",
        "14 *:ru \"\xD0\xA0\xD1\x83\"\n5 * \"Espa\xC3\xB1ol\"\n282 en \"Sunday\"\n282 de \"Sonntag\"\n"},
       {"bitmaps", "b.bmps", "1007 \"check.bmp\"\n"},
       {"dialogs", "d.dlg",
        "DIALOG 168 113 61\nCAPTION en \"Time\"\nCAPTION de \"Zeit\"\n"
        "CONTROL 100 button 9 36 45 20\nTEXT en \"OK\"\n"
        "CONTROL 5 bitmap 1 2 3 4 style=0x80000023 bitmap=1007\n"},
       {"html", "help/7.en.html", "<p>a&amp;b</p>"},
       {"custom", "9.bin", "xyz"},
       {"file", "files/a.txt", "hello"}}));
  // Language 255 marks a record for every language; 1 is English and 0 German. English comes first
  // because records follow the order of SetLanguages, not the numbers. Strings and pages end in a
  // zero byte that their length counts, custom data does not: "xyz" gives 9 + 3 = 12. The file
  // record holds its name with a zero and then the content: 9 + 6 + 5 = 20.
  EXPECT_EQ(DumpOf(c),
            "14 string lang=255 len=12 \"\\xD0\\xF3\"\n"
            "5 string lang=255 len=17 \"Espa\\xF1ol\"\n"
            "282 string lang=1 len=16 \"Sunday\"\n"
            "282 string lang=0 len=17 \"Sonntag\"\n"
            "1007 bitmap lang=255 len=19 \"check.bmp\"\n"
            "168 dialog lang=1 len=78 rect=0,0,113,61 style=0x0 caption=\"Time\"\n"
            "  control id=100 class=23 lang=1 at=9,36 size=45,20 style=0x0 extra=0 text=\"OK\"\n"
            "  control id=5 class=26 lang=1 at=1,2 size=3,4 style=0x80000023 extra=0 bitmap=1007 text=\"\"\n"
            "168 dialog lang=0 len=78 rect=0,0,113,61 style=0x0 caption=\"Zeit\"\n"
            "  control id=100 class=23 lang=0 at=9,36 size=45,20 style=0x0 extra=0 text=\"OK\"\n"
            "  control id=5 class=26 lang=0 at=1,2 size=3,4 style=0x80000023 extra=0 bitmap=1007 text=\"\"\n"
            "7 html lang=1 len=24 \"<p>a&amp;b</p>\"\n"
            "7 html lang=0 len=24 \"<p>a&amp;b</p>\"\n"
            "9 custom lang=255 len=12 bytes=3\n"
            "21360 file lang=255 len=20 name=\"a.txt\" bytes=5\n");
  // The German template's button had no German text, the German page neither.
  EXPECT_EQ(c.Missing(), 2);
}

TEST(Rescomp, FillsEveryOfferedLanguageFromEnglishAndCountsThem) {
  rc::Compiler c;
  ASSERT_TRUE(Compile(&c, {"de", "en", "hu", "ru"},
                      {{"strings", "s.str", "1 en \"Cancel\"\n1 de \"Abbrechen\"\n2 en \"OK\"\n"}}));
  std::vector<std::pair<int, std::string>> got;
  // The payload of a string ends in a zero byte, which is cut off before comparing.
  for (const rc::Record& r : c.Records())
    got.push_back({r.lang, std::string(r.payload.begin(), r.payload.end() - 1)});
  const std::vector<std::pair<int, std::string>> want = {{0, "Abbrechen"}, {1, "Cancel"}, {12, "Cancel"},
                                                         {13, "Cancel"},   {0, "OK"},     {1, "OK"},
                                                         {12, "OK"},       {13, "OK"}};
  EXPECT_EQ(got, want);
  // String 1 lacks Hungarian and Russian, string 2 German, Hungarian and Russian: 2 + 3 = 5. The
  // report splits the same count by language and leaves out English, which lacks nothing.
  EXPECT_EQ(c.Missing(), 5);
  EXPECT_EQ(c.MissingReport(), (std::vector<std::string>{"de: 1", "hu: 2", "ru: 2"}));
}

struct Refused;
void PrintTo(const Refused& r, std::ostream* os);
// One refused source and the message expected for it; both refusal suites below use this type.
struct Refused {
  const char* what;
  Source source;
  const char* error;  // part of the message
};

// googletest finds this overload by the parameter's type and prints the case's description;
// without it the struct would show up as raw bytes.
void PrintTo(const Refused& r, std::ostream* os) { *os << r.what; }

class RescompRefuses : public testing::TestWithParam<Refused> {};

// Names of parameterized tests may hold only letters, digits and underscores and must be unique in
// their suite, so "duplicate id" becomes duplicate_id. Two descriptions that differ only in
// punctuation would collide. The cast is needed because isalnum is undefined for negative char
// values.
std::string CaseName(const testing::TestParamInfo<Refused>& i) {
  std::string n;
  for (const char* p = i.param.what; *p; ++p) n += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return n;
}

// Only the first error is compared, so a case must not trip over an earlier problem than the one
// it names. The offered languages matter too: French is a known language here but not an offered
// one.
TEST_P(RescompRefuses, TheSource) {
  const Refused& r = GetParam();
  rc::Compiler c;
  EXPECT_FALSE(Compile(&c, {"en", "de", "ru"}, {r.source}));
  ASSERT_FALSE(c.Errors().empty());
  EXPECT_NE(c.Errors().front().find(r.error), std::string::npos) << c.Errors().front();
}

const Refused kRefused[] = {
    {"unmappable",
     {"strings", "s.str", "1 en \"ok\"\n1 de \"Gr\xC5\x91\xC3\x9F\"\n"},
     "s.str:2: '\xC5\x91' has no place in CP1252"},
    {"latin in cyrillic",
     {"strings", "s.str", "1 en \"ok\"\n1 ru \"\xC3\xA9t\xC3\xA9\"\n"},
     "no place in CP1251"},
    {"duplicate id", {"strings", "s.str", "1 en \"a\"\n1 en \"b\"\n"}, "language 'en' given twice"},
    {"duplicate across files",
     {"bitmaps", "b.bmps", "4 \"a.bmp\"\n4 \"b.bmp\"\n"},
     "already stands at b.bmps:1"},
    {"any beside one language",
     {"strings", "s.str", "1 * \"a\"\n1 en \"b\"\n"},
     "for one language and for every"},
    {"no English", {"strings", "s.str", "1 de \"a\"\n"}, "no English text"},
    {"language not offered", {"strings", "s.str", "1 en \"a\"\n1 fr \"b\"\n"}, "not offered"},
    {"unknown language", {"strings", "s.str", "1 xx \"a\"\n"}, "unknown language"},
    {"id out of range", {"strings", "s.str", "70000 en \"a\"\n"}, "expected"},
    {"unterminated", {"strings", "s.str", "1 en \"a\n"}, "unterminated"},
    {"control id twice",
     {"dialogs", "d.dlg", "DIALOG 1 10 10\nCONTROL 5 text 0 0 1 1\nCONTROL 5 text 0 0 1 1\n"},
     "control id 5 twice"},
    {"control text for one language in a shared template",
     {"dialogs", "d.dlg", "DIALOG 1 10 10 *\nCONTROL 5 text 0 0 1 1\nTEXT en \"a\"\n"},
     "one text for every language"},
    {"bitmap on a button",
     {"dialogs", "d.dlg", "DIALOG 1 10 10\nCONTROL 5 button 0 0 1 1 bitmap=3\n"},
     "bitmap control"},
    {"control before dialog", {"dialogs", "d.dlg", "CONTROL 5 text 0 0 1 1\n"}, "DIALOG expected"},
    {"style wider than 32 bits",
     {"dialogs", "d.dlg", "DIALOG 1 10 10\nCONTROL 5 text 0 0 1 1 style=0x100000000\n"},
     "bad option 'style=0x100000000'"},
    {"bitmap name", {"bitmaps", "b.bmps", "4 \"sub/a.bmp\"\n"}, "plain ASCII file name"},
};
// The generated names read like Table/RescompRefuses.TheSource/duplicate_id, which is what a test
// filter has to match.
INSTANTIATE_TEST_SUITE_P(Table, RescompRefuses, testing::ValuesIn(kRefused), CaseName);

// One language's translations, in a file of their own, join the English texts
// of strings and per-language templates; a text marked "*" reads the same in
// every language; what a language still lacks is listed with its source.
TEST(RescompTranslations, JoinTheEnglishTextsTheyTranslate) {
  // The translation file names strings by id and, after a DIALOG line, controls by their id within
  // that template. It leaves out control 1214, whose "*" text needs no translation.
  const std::vector<Source> sources = {{"strings", "a.str", "205 en \"OFF\"\n5241 en \"Zone %d\"\n"},
                                       {"dialogs", "d.dlg",
                                        "DIALOG 291 200 150\nCAPTION en \"Config. button\"\n"
                                        "CONTROL 1239 check 5 3 90 13\nTEXT en \"No function\"\n"
                                        "CONTROL 1214 check 5 34 44 13\nTEXT * \"G1\"\n"},
                                       {"translation", "fr.tr",
                                        "LANGUAGE fr\n205 \"ARR\xC3\x8AT\"\n5241 \"Zone %d\"\n"
                                        "DIALOG 291\nCAPTION \"Config. touche\"\n1239 \"Sans fonction\"\n"}};
  rc::Compiler c;
  // The streamed message is evaluated only on failure, so front() is not called on the empty error
  // list of a successful run.
  ASSERT_TRUE(Compile(&c, {"en", "fr"}, sources)) << c.Errors().front();
  EXPECT_EQ(c.Missing(), 0);
  const std::string dump = DumpOf(c);
  EXPECT_NE(dump.find("205 string lang=2 len=15 \"ARR\\xCAT\""), std::string::npos) << dump;
  // The French template takes its geometry from the English source and only its texts from the
  // translation; "G1" is carried over and does not count as missing.
  EXPECT_NE(
      dump.find(
          "291 dialog lang=2 len=99 rect=0,0,200,150 style=0x0 caption=\"Config. touche\"\n"
          "  control id=1239 class=27 lang=2 at=5,3 size=90,13 style=0x0 extra=0 text=\"Sans fonction\"\n"
          "  control id=1214 class=27 lang=2 at=5,34 size=44,13 style=0x0 extra=0 text=\"G1\""),
      std::string::npos)
      << dump;

  // German offered too but not translated: each of its texts is named, and
  // the strict build refuses the blob.
  rc::Compiler de;
  ASSERT_TRUE(Compile(&de, {"en", "fr", "de"}, sources));
  // A caption is reported at its DIALOG line and a control's text at its CONTROL line, not at the
  // CAPTION or TEXT line that holds the words. That is why d.dlg gives 1 and 3.
  EXPECT_EQ(de.MissingList(), (std::vector<std::string>{
                                  "de: a.str:1: string 205 \"OFF\"",
                                  "de: a.str:2: string 5241 \"Zone %d\"",
                                  "de: d.dlg:1: template 291 caption \"Config. button\"",
                                  "de: d.dlg:3: template 291 control 1239 \"No function\"",
                              }));
  rc::Compiler strict;
  strict.SetStrict(true);
  EXPECT_FALSE(Compile(&strict, {"en", "fr", "de"}, sources));
  // Four missing texts give one error each, and a closing error sums them up. The assertion also
  // guards the indexes 0 and 4 used next.
  ASSERT_EQ(strict.Errors().size(), 5u);
  EXPECT_EQ(strict.Errors()[0], "no translation: de: a.str:1: string 205 \"OFF\"");
  EXPECT_EQ(strict.Errors()[4], "blob: 4 texts lack a translation");
}

// Flags, width and precision stay part of a directive, and "%%" is listed like any other. A lone
// "%" at the end of the text yields nothing, so "Broadcast 100%" has no directives.
TEST(RescompTranslations, FormatDirectivesInOrder) {
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"Broadcast 100%", {}},
      {"%02d:%02d", {"%02d", "%02d"}},
      {"%s\n(%02d:%02d:%02d - paused)\n%s", {"%s", "%02d", "%02d", "%02d", "%s"}},
      {"%g s, 50%% more, %-5.2f and %ld", {"%g", "%%", "%-5.2f", "%ld"}},
      {"Scene %c", {"%c"}},
  };
  for (const auto& k : cases) EXPECT_EQ(rc::FormatDirectives(k.first), k.second) << k.first;
}

class RescompRefusesTranslation : public testing::TestWithParam<Refused> {};

// Each case compiles the English sources below with one translation file.
TEST_P(RescompRefusesTranslation, TheSource) {
  const Refused& r = GetParam();
  rc::Compiler c;
  // The base sources supply what the cases need: a string with conversions, one for every
  // language, one already in German, a control without text and a shared template. They lack
  // translations themselves, but outside strict mode that is only counted, so the refusal comes
  // from the added file.
  EXPECT_FALSE(
      Compile(&c, {"en", "de", "ru"},
              {{"strings", "s.str", "1 en \"%d of %s\"\n2 * \"Vantor\"\n3 en \"Fade\"\n3 de \"Blende\"\n"},
               {"dialogs", "d.dlg",
                "DIALOG 7 10 10\nCONTROL 5 text 0 0 1 1\nTEXT en \"Level\"\n"
                "CONTROL 6 text 0 0 1 1\nTEXT * \"G1\"\nCONTROL 8 text 0 0 1 1\n"
                "DIALOG 9 10 10 *\nCONTROL 5 text 0 0 1 1\nTEXT * \"x\"\n"},
               r.source}));
  ASSERT_FALSE(c.Errors().empty());
  EXPECT_NE(c.Errors().front().find(r.error), std::string::npos) << c.Errors().front();
}

// Conversions must agree in kind and order, because a format call reads its arguments by position:
// "%s: %d" in place of "%d of %s" would take the number for a string pointer.
const Refused kRefusedTranslations[] = {
    {"conversion missing",
     {"translation", "de.tr", "LANGUAGE de\n1 \"%d von\"\n"},
     "de.tr:2: the de text's conversions (%d) differ from the English text's (%d %s)"},
    {"conversions swapped",
     {"translation", "de.tr", "LANGUAGE de\n1 \"%s: %d\"\n"},
     "differ from the English"},
    {"conversion of another kind", {"translation", "ru.tr", "LANGUAGE ru\n1 \"%s %s\"\n"}, "(%s %s) differ"},
    {"string without English",
     {"translation", "de.tr", "LANGUAGE de\n4 \"Pegel\"\n"},
     "string 4 has no English text"},
    {"string for every language",
     {"translation", "de.tr", "LANGUAGE de\n2 \"V\"\n"},
     "one text for every language"},
    {"given twice", {"translation", "de.tr", "LANGUAGE de\n3 \"Blenden\"\n"}, "language 'de' given twice"},
    {"empty", {"translation", "de.tr", "LANGUAGE de\n3 \"\"\n"}, "an empty translation"},
    {"no template", {"translation", "de.tr", "LANGUAGE de\nDIALOG 8\n5 \"Pegel\"\n"}, "no template 8"},
    {"no control",
     {"translation", "de.tr", "LANGUAGE de\nDIALOG 7\n4 \"Pegel\"\n"},
     "template 7 has no control 4"},
    {"neutral control",
     {"translation", "de.tr", "LANGUAGE de\nDIALOG 7\n6 \"G1\"\n"},
     "reads the same in every language"},
    {"control without text",
     {"translation", "de.tr", "LANGUAGE de\nDIALOG 7\n8 \"x\"\n"},
     "has no English text"},
    {"shared template",
     {"translation", "de.tr", "LANGUAGE de\nDIALOG 9\n5 \"y\"\n"},
     "template 9 is one for every language"},
    {"no language line", {"translation", "de.tr", "3 \"Blende\"\n"}, "LANGUAGE <code>"},
    {"English as translation",
     {"translation", "en.tr", "LANGUAGE en\n3 \"Fade\"\n"},
     "not a language to translate into"},
    {"not offered", {"translation", "fr.tr", "LANGUAGE fr\n3 \"Fondu\"\n"}, "not offered by this blob"},
    {"code page", {"translation", "ru.tr", "LANGUAGE ru\n3 \"Fad\xC3\xA9\"\n"}, "no place in CP1251"},
};
INSTANTIATE_TEST_SUITE_P(Table, RescompRefusesTranslation, testing::ValuesIn(kRefusedTranslations), CaseName);

TEST(Rescomp, RefusesMoreThan51Controls) {
  std::string dlg = "DIALOG 1 10 10\n";
  // Every control gets its own id, 0 to 51, so that the limit is what fails and not the check for
  // duplicate ids.
  for (int i = 0; i < 52; ++i) dlg += "CONTROL " + std::to_string(i) + " text 0 0 1 1\n";
  rc::Compiler ok, bad;
  // Cutting the text at the last "CONTROL" leaves 51 controls, which tests both sides of the
  // limit. The temporary string behind c_str() lives until Compile has returned.
  EXPECT_TRUE(Compile(&ok, {"en"}, {{"dialogs", "d.dlg", dlg.substr(0, dlg.rfind("CONTROL")).c_str()}}));
  EXPECT_FALSE(Compile(&bad, {"en"}, {{"dialogs", "d.dlg", dlg.c_str()}}));
}

TEST(RescompDump, RefusesMalformedBlobs) {
  // Each blob has one fault and is consistent up to it, so that the intended check is reached.
  // "Record past the end", for instance, has a correct size field of 10 but a record that claims
  // 11 bytes; "string without its end" has matching lengths and lacks only the final zero.
  const struct {
    const char* what;
    rc::Bytes blob;
  } cases[] = {
      {"short", {1, 0}},
      {"size field disagrees", {20, 0, 0, 0, 1, 0, 3, 0, 1, 10, 0, 0, 0, 0}},
      {"record shorter than its header", {9, 0, 0, 0, 1, 0, 3, 0, 1, 5, 0, 0, 0}},
      {"record past the end", {10, 0, 0, 0, 1, 0, 3, 0, 1, 11, 0, 0, 0, 0}},
      {"string without its end", {10, 0, 0, 0, 1, 0, 3, 0, 1, 10, 0, 0, 0, 'a'}},
      {"template cut short", {13, 0, 0, 0, 1, 0, 4, 0, 1, 13, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& k : cases) {
    std::string out;
    EXPECT_FALSE(rc::Dump(k.blob, &out)) << k.what;
    EXPECT_NE(out.find("error"), std::string::npos) << k.what;
  }
}

}  // namespace
