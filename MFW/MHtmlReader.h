// The help pages' mark-up reader: reads an HTML resource (8-bit text, a
// small lower-case subset of HTML) one word at a time, applies the tags before
// each word to a formatting state, decodes entities, measures the word and
// reports links, anchors, images, embedded controls and custom-drawn areas.
// It also keeps the list of custom-drawn elements redrawn periodically.
// Page text comes from resources and is treated as outside input: every read
// stops at the NUL and no buffer is written past its size.
#pragma once
#include "LTypes.h"
#include "MTypes.h"

class MDC;
class MCmdTarget;
class MHTMLWnd;

enum {
  HTML_WORD_MAX = 49,      // characters of a word (buffer: + NUL)
  HTML_TOKEN_MAX = 19,     // characters of a tag name, entity or attribute value
  HTML_CAPTION_SIZE = 50,  // caption buffer of an embedded control
  HTML_UPDATE_ENTRIES = 100,
  HTML_NOTIFY_CUSTOMDRAW = 114,
  HTML_DRAW_MEASURE = 1,
  HTML_DRAW_PAINT = 2,
  // Element kinds of the formatting state.
  HTML_KIND_NONE = 0,
  HTML_KIND_LINK = 1,
  HTML_KIND_CREF = 2,
  HTML_KIND_CDRW = 3,
};

// Attributes of an embedded control.
struct tagMFWCTRLINFO {
  char szCaption[HTML_CAPTION_SIZE];
  u8 u8Flag1;
  u8 u8Flag2;
  i32 iItems;
  i32 iColumns;
  u8 u8HGrid;
  u8 u8VGrid;
};

// The formatting state carried from word to word (the view copies it).
struct tagMHF {
  i32 iSize = 3;  // font size class 1-6
  u32 u32Color = 0;
  u8 u8Bold = 0;
  u8 u8LineBreak = 0;  // the line ends after this word
  u8 u8Paragraph = 0;  // a paragraph break follows
  u8 u8InList = 0;
  u8 u8Bullet = 0;  // the next line starts a list item
  u8 u8Indent = 0;  // managed by the view
  u8 u8Blockquote = 0;
  i64 i64Name = 0;         // the last anchor id
  i64 i64Element = 0;      // link page or element id of the current word
  i64 i64ElementMark = 0;  // text mark of the current link
  i32 iElementKind = 0;
  i32 iActive = 1;
  i64 i64TargetPage = 0;  // element parsed last
  i32 iParseKind = 0;
  i64 i64TargetMark = 0;
  i32 iXLeft = 0;
  i32 iHeight = 0;
  i32 iWidth = 0;
  i32 iLHeight = 0;
  i32 iPlaced = 0;  // the current kind-3 element was measured on this page
  i32 iType = 0;    // class code of an embedded control; 0 = custom-drawn
  i32 iImage = 0;   // bitmap id of an image word; 0 = none
  i32 iHSpace = 0;
  i32 iVSpace = 0;
  u8 u8Layout = 0;  // the view's line builder
  u8 u8Rule = 0;    // an hr is pending
  tagMFWCTRLINFO tCtrl = {{0}, 1, 1, 1, 1, 1, 1};
};

// Sent by pointer with notification 114 (measure or draw a custom element);
// valid during the call only.
struct tagMHTMLDRAW {
  MHTMLWnd* pView;
  MDC* pDC;
  i32 left;
  i32 top;
  i32 right;
  i32 bottom;
  i32 iBaseline;
  i32 iId;
  i32 iType;
  u8 u8Action;
};

struct tagMCDUPDATE {
  i32 iId;        // -1 ends the list
  i32 iInterval;  // ticks of 100 ms; 0 = every tick
};

class HTMLAccess {
 public:
  HTMLAccess();

  // Reads the word at *pos (see the header comment); *next is the position
  // after it, negated when the page ends (NUL) there. word (may be null)
  // gets at most 49 characters and a NUL; size (may be null) gets left, top =
  // ascent, right = width, bottom = descent. line is the line being built.
  bool ReadHtmlWord(const u8* page, int* pos, int* next, tagMRECT* line, tagMRECT* size, tagMRECT* spare,
                    tagMHF* state, u8* word);
  // Copies at most 19 characters into token (20 bytes). Mode 1 stops at
  // blanks and '"'; mode 6 also at '#' and '>'. Every mode stops at NUL.
  bool ReadTag(const u8* page, int* pos, u8* token, int mode);
  bool SetHtmlFont(tagMHF* state, MDC* dc);
  void InitControlInfo(tagMFWCTRLINFO* info, u16 unused);

  // Size of bitmap resource id as the drawing context's window loads it;
  // false (0 x 0) when it has none.
  bool bBitmapSize(int id, i32* w, i32* h);

  bool InitCDUpdate();
  bool AddCDUpdate(int id, int intervalMs);
  bool IsCDUpdateElement(int id);
  bool NeedUpdate(int tick);
  bool NeedUpdate(int id, int tick);

  u8 m_u8CollectUpdates;
  MHTMLWnd* m_pView;
  MCmdTarget* m_pNotifyWnd;
  const i64* m_pi64CurrentPage;
  u8 m_u8SkipMeasuring;
  MDC* m_pDC;
  tagMCDUPDATE m_atUpdate[HTML_UPDATE_ENTRIES];

 private:
  // Handles the tag at page[*pos] == '<'. Returns false when the tag must be
  // left for the next word (*pos unchanged); *endsWord tells the caller.
  bool bReadTagAt(const u8* page, int* pos, tagMHF* state, bool wordStarted, bool* endsWord);
  void vReadAttributes(const u8* page, int* pos, tagMHF* state, int tag, bool wordStarted);
  void vMeasure(const u8* word, int len, tagMRECT* line, tagMRECT* size, tagMHF* state);
};
