// Two fixed tables: encodings peeled from the right end of the name, then
// the type of the extension left over, found by bisection.
#include "HttpMime.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

namespace {
// One extension, without its dot, and the value it stands for. The lengths are 0 in the tables
// below and hold nothing useful until prepare has run. The strings are literals and are never
// freed.
struct Row {
  const char* ext;
  size_t ext_len;
  const char* val;
  size_t val_len;
};

// Endings that are peeled off and reported as encodings. The table is scanned from the start, so
// its order does not affect the result.
Row enc_tab[] = {
    {"Z", 0, "compress", 0},
    {"gz", 0, "gzip", 0},
    {"uu", 0, "x-uuencode", 0},
};

// Rows may be added anywhere, since prepare sorts them, but the extensions must be in lower case:
// the sort heeds case and the search does not, so a capital letter could put a row where bisection
// misses it. Each extension should stand here once, or which of its rows is found depends on where
// the search lands.
Row typ_tab[] = {
    {"a", 0, "application/octet-stream", 0},
    {"aab", 0, "application/x-authorware-bin", 0},
    {"aam", 0, "application/x-authorware-map", 0},
    {"aas", 0, "application/x-authorware-seg", 0},
    {"ai", 0, "application/postscript", 0},
    {"aif", 0, "audio/x-aiff", 0},
    {"aifc", 0, "audio/x-aiff", 0},
    {"aiff", 0, "audio/x-aiff", 0},
    {"asc", 0, "text/plain", 0},
    {"asf", 0, "video/x-ms-asf", 0},
    {"asx", 0, "video/x-ms-asf", 0},
    {"au", 0, "audio/basic", 0},
    {"avi", 0, "video/x-msvideo", 0},
    {"bcpio", 0, "application/x-bcpio", 0},
    {"bin", 0, "application/octet-stream", 0},
    {"bmp", 0, "image/bmp", 0},
    {"cdf", 0, "application/x-netcdf", 0},
    {"class", 0, "application/x-java-vm", 0},
    {"cpio", 0, "application/x-cpio", 0},
    {"cpt", 0, "application/mac-compactpro", 0},
    {"crl", 0, "application/x-pkcs7-crl", 0},
    {"crt", 0, "application/x-x509-ca-cert", 0},
    {"csh", 0, "application/x-csh", 0},
    {"css", 0, "text/css", 0},
    {"dcr", 0, "application/x-director", 0},
    {"dir", 0, "application/x-director", 0},
    {"djv", 0, "image/vnd.djvu", 0},
    {"djvu", 0, "image/vnd.djvu", 0},
    {"dll", 0, "application/octet-stream", 0},
    {"dms", 0, "application/octet-stream", 0},
    {"doc", 0, "application/msword", 0},
    {"dtd", 0, "text/xml", 0},
    {"dump", 0, "application/octet-stream", 0},
    {"dvi", 0, "application/x-dvi", 0},
    {"dxr", 0, "application/x-director", 0},
    {"eps", 0, "application/postscript", 0},
    {"etx", 0, "text/x-setext", 0},
    {"exe", 0, "application/octet-stream", 0},
    {"ez", 0, "application/andrew-inset", 0},
    {"fgd", 0, "application/x-director", 0},
    {"fh", 0, "image/x-freehand", 0},
    {"fh4", 0, "image/x-freehand", 0},
    {"fh5", 0, "image/x-freehand", 0},
    {"fh7", 0, "image/x-freehand", 0},
    {"fhc", 0, "image/x-freehand", 0},
    {"gif", 0, "image/gif", 0},
    {"gtar", 0, "application/x-gtar", 0},
    {"hdf", 0, "application/x-hdf", 0},
    {"hqx", 0, "application/mac-binhex40", 0},
    {"htm", 0, "text/html; charset=%s", 0},
    {"html", 0, "text/html; charset=%s", 0},
    {"ice", 0, "x-conference/x-cooltalk", 0},
    {"ief", 0, "image/ief", 0},
    {"iges", 0, "model/iges", 0},
    {"igs", 0, "model/iges", 0},
    {"iv", 0, "application/x-inventor", 0},
    {"jar", 0, "application/x-java-archive", 0},
    {"jfif", 0, "image/jpeg", 0},
    {"jnlp", 0, "application/x-java-jnlp-file", 0},
    {"jpe", 0, "image/jpeg", 0},
    {"jpeg", 0, "image/jpeg", 0},
    {"jpg", 0, "image/jpeg", 0},
    {"js", 0, "application/x-javascript", 0},
    {"kar", 0, "audio/midi", 0},
    {"latex", 0, "application/x-latex", 0},
    {"lha", 0, "application/octet-stream", 0},
    {"lzh", 0, "application/octet-stream", 0},
    {"m3u", 0, "audio/x-mpegurl", 0},
    {"man", 0, "application/x-troff-man", 0},
    {"mathml", 0, "application/mathml+xml", 0},
    {"me", 0, "application/x-troff-me", 0},
    {"mesh", 0, "model/mesh", 0},
    {"mid", 0, "audio/midi", 0},
    {"midi", 0, "audio/midi", 0},
    {"mif", 0, "application/vnd.mif", 0},
    {"mime", 0, "message/rfc822", 0},
    {"mml", 0, "application/mathml+xml", 0},
    {"mov", 0, "video/quicktime", 0},
    {"movie", 0, "video/x-sgi-movie", 0},
    {"mp2", 0, "audio/mpeg", 0},
    {"mp3", 0, "audio/mpeg", 0},
    {"mp4", 0, "video/mp4", 0},
    {"mpe", 0, "video/mpeg", 0},
    {"mpeg", 0, "video/mpeg", 0},
    {"mpg", 0, "video/mpeg", 0},
    {"mpga", 0, "audio/mpeg", 0},
    {"ms", 0, "application/x-troff-ms", 0},
    {"msh", 0, "model/mesh", 0},
    {"mv", 0, "video/x-sgi-movie", 0},
    {"mxu", 0, "video/vnd.mpegurl", 0},
    {"nc", 0, "application/x-netcdf", 0},
    {"o", 0, "application/octet-stream", 0},
    {"oda", 0, "application/oda", 0},
    {"ogg", 0, "application/x-ogg", 0},
    {"pac", 0, "application/x-ns-proxy-autoconfig", 0},
    {"pbm", 0, "image/x-portable-bitmap", 0},
    {"pdb", 0, "chemical/x-pdb", 0},
    {"pdf", 0, "application/pdf", 0},
    {"pgm", 0, "image/x-portable-graymap", 0},
    {"pgn", 0, "application/x-chess-pgn", 0},
    {"png", 0, "image/png", 0},
    {"pnm", 0, "image/x-portable-anymap", 0},
    {"ppm", 0, "image/x-portable-pixmap", 0},
    {"ppt", 0, "application/vnd.ms-powerpoint", 0},
    {"ps", 0, "application/postscript", 0},
    {"qt", 0, "video/quicktime", 0},
    {"ra", 0, "audio/x-realaudio", 0},
    {"ram", 0, "audio/x-pn-realaudio", 0},
    {"ras", 0, "image/x-cmu-raster", 0},
    {"rdf", 0, "application/rdf+xml", 0},
    {"rgb", 0, "image/x-rgb", 0},
    {"rm", 0, "audio/x-pn-realaudio", 0},
    {"roff", 0, "application/x-troff", 0},
    {"rpm", 0, "audio/x-pn-realaudio-plugin", 0},
    {"rss", 0, "application/rss+xml", 0},
    {"rtf", 0, "text/rtf", 0},
    {"rtx", 0, "text/richtext", 0},
    {"sgm", 0, "text/sgml", 0},
    {"sgml", 0, "text/sgml", 0},
    {"sh", 0, "application/x-sh", 0},
    {"shar", 0, "application/x-shar", 0},
    {"silo", 0, "model/mesh", 0},
    {"sit", 0, "application/x-stuffit", 0},
    {"skd", 0, "application/x-koan", 0},
    {"skm", 0, "application/x-koan", 0},
    {"skp", 0, "application/x-koan", 0},
    {"skt", 0, "application/x-koan", 0},
    {"smi", 0, "application/smil", 0},
    {"smil", 0, "application/smil", 0},
    {"snd", 0, "audio/basic", 0},
    {"so", 0, "application/octet-stream", 0},
    {"spl", 0, "application/x-futuresplash", 0},
    {"src", 0, "application/x-wais-source", 0},
    {"stc", 0, "application/vnd.sun.xml.calc.template", 0},
    {"std", 0, "application/vnd.sun.xml.draw.template", 0},
    {"sti", 0, "application/vnd.sun.xml.impress.template", 0},
    {"stw", 0, "application/vnd.sun.xml.writer.template", 0},
    {"sv4cpio", 0, "application/x-sv4cpio", 0},
    {"sv4crc", 0, "application/x-sv4crc", 0},
    {"svg", 0, "image/svg+xml", 0},
    {"svgz", 0, "image/svg+xml", 0},
    {"swf", 0, "application/x-shockwave-flash", 0},
    {"sxc", 0, "application/vnd.sun.xml.calc", 0},
    {"sxd", 0, "application/vnd.sun.xml.draw", 0},
    {"sxg", 0, "application/vnd.sun.xml.writer.global", 0},
    {"sxi", 0, "application/vnd.sun.xml.impress", 0},
    {"sxm", 0, "application/vnd.sun.xml.math", 0},
    {"sxw", 0, "application/vnd.sun.xml.writer", 0},
    {"t", 0, "application/x-troff", 0},
    {"tar", 0, "application/x-tar", 0},
    {"tcl", 0, "application/x-tcl", 0},
    {"tex", 0, "application/x-tex", 0},
    {"texi", 0, "application/x-texinfo", 0},
    {"texinfo", 0, "application/x-texinfo", 0},
    {"tif", 0, "image/tiff", 0},
    {"tiff", 0, "image/tiff", 0},
    {"tr", 0, "application/x-troff", 0},
    {"tsp", 0, "application/dsptype", 0},
    {"tsv", 0, "text/tab-separated-values", 0},
    {"txt", 0, "text/plain; charset=%s", 0},
    {"ustar", 0, "application/x-ustar", 0},
    {"vcd", 0, "application/x-cdlink", 0},
    {"vrml", 0, "model/vrml", 0},
    {"vx", 0, "video/x-rad-screenplay", 0},
    {"wav", 0, "audio/x-wav", 0},
    {"wax", 0, "audio/x-ms-wax", 0},
    {"wbmp", 0, "image/vnd.wap.wbmp", 0},
    {"wbxml", 0, "application/vnd.wap.wbxml", 0},
    {"wm", 0, "video/x-ms-wm", 0},
    {"wma", 0, "audio/x-ms-wma", 0},
    {"wmd", 0, "application/x-ms-wmd", 0},
    {"wml", 0, "text/vnd.wap.wml", 0},
    {"wmlc", 0, "application/vnd.wap.wmlc", 0},
    {"wmls", 0, "text/vnd.wap.wmlscript", 0},
    {"wmlsc", 0, "application/vnd.wap.wmlscriptc", 0},
    {"wmv", 0, "video/x-ms-wmv", 0},
    {"wmx", 0, "video/x-ms-wmx", 0},
    {"wmz", 0, "application/x-ms-wmz", 0},
    {"wrl", 0, "model/vrml", 0},
    {"wsrc", 0, "application/x-wais-source", 0},
    {"wvx", 0, "video/x-ms-wvx", 0},
    {"xbm", 0, "image/x-xbitmap", 0},
    {"xht", 0, "application/xhtml+xml", 0},
    {"xhtml", 0, "application/xhtml+xml", 0},
    {"xls", 0, "application/vnd.ms-excel", 0},
    {"xml", 0, "text/xml", 0},
    {"xpm", 0, "image/x-xpixmap", 0},
    {"xsl", 0, "text/xml", 0},
    {"xwd", 0, "image/x-xwindowdump", 0},
    {"xyz", 0, "chemical/x-xyz", 0},
    {"zip", 0, "application/zip", 0},
};

// Taken from the arrays, so a new row needs no other change.
const int kEncs = sizeof enc_tab / sizeof enc_tab[0];
const int kTypes = sizeof typ_tab / sizeof typ_tab[0];
// A plain flag without a lock: the first lookup must not run alongside another unless init_mime
// was called before.
bool initialised = false;

// Can be run again without harm: the lengths come out the same and the rows are already in order.
void prepare(Row* tab, int n) {
  for (int i = 0; i < n; ++i) {
    tab[i].ext_len = strlen(tab[i].ext);
    tab[i].val_len = strlen(tab[i].val);
  }
  // A prefix sorts before the longer word, as ext_compare expects: "tex", "texi", "texinfo".
  std::sort(tab, tab + n, [](const Row& a, const Row& b) { return strcmp(a.ext, b.ext) < 0; });
}

// Compares without case over the extension's own length; on equal prefixes
// the shorter sorts first.
int ext_compare(const char* ext, size_t len, const Row& row) {
  // ext points into the file name and need not end at len ("tar" in "a.tar.gz"), so the comparison
  // is bounded by length and not by a NUL.
  size_t n = std::min(len, row.ext_len);
  int r = strncasecmp(ext, row.ext, n);
  if (r != 0) return r;
  // "htm" against the row "html" agrees over 3 characters; being shorter it counts as smaller, and
  // the search goes on to the left.
  if (len < row.ext_len) return -1;
  if (len > row.ext_len) return 1;
  return 0;
}
}  // namespace

// Given when the name has no extension or an unknown one. The extern declaration in the header
// gives this constant external linkage; without it a const here would be private to this file.
const char* const kDefaultMimeType = "text/plain; charset=%s";

void init_mime() {
  prepare(enc_tab, kEncs);
  prepare(typ_tab, kTypes);
  // Set last, once both tables have their lengths and order.
  initialised = true;
}

// Works from the right: in "a.tar.gz", "gz" is an encoding and is peeled, then "tar" gives
// application/x-tar, and encodings becomes "gzip". The name is not changed, and the result points
// to a constant string that the caller must not free.
const char* figure_mime_name(const char* name, char* encodings, size_t encsize) {
  if (!initialised) init_mime();
  // Bounds the array below. Further encodings are still peeled, so the type is still found, but
  // they are not reported.
  const int kMaxEncodings = 100;
  int enc_found[kMaxEncodings];
  int n_enc = 0;
  const char* type = kDefaultMimeType;
  size_t end = strlen(name);
  for (;;) {
    // dot ends up just after the last "." before end, or at 0 when there is none. The scan does
    // not stop at "/": for "a.b/c" the extension is "b/c", which matches no row.
    size_t dot = end;
    while (dot > 0 && name[dot - 1] != '.') --dot;
    if (dot == 0) break;  // no dot before the end: default type
    const char* ext = name + dot;
    // May be 0, as for "a."; an empty extension sorts before every row, so the default type stays.
    size_t ext_len = end - dot;
    int e;
    // e equals kEncs afterwards when no row matched. The lengths must agree as well, so "g" is not
    // taken for "gz".
    for (e = 0; e < kEncs; ++e)
      if (ext_len == enc_tab[e].ext_len && strncasecmp(ext, enc_tab[e].ext, ext_len) == 0) break;
    if (e < kEncs) {
      if (n_enc < kMaxEncodings) enc_found[n_enc++] = e;
      // Moves to the dot itself, which drops it from the next round. dot is at least 1 here, so
      // this cannot wrap. For "x.gz" the next round finds no dot, and the answer is the default
      // type with "gzip".
      end = dot - 1;
      continue;
    }
    // Both bounds are inclusive, and the search ends without a match when they cross. It relies on
    // the order made by prepare.
    int lo = 0, hi = kTypes - 1;
    while (lo <= hi) {
      int mid = (lo + hi) / 2;
      int r = ext_compare(ext, ext_len, typ_tab[mid]);
      if (r == 0) {
        type = typ_tab[mid].val;
        break;
      }
      if (r < 0)
        hi = mid - 1;
      else
        lo = mid + 1;
    }
    // Only the first extension that is no encoding counts: "a.html.bak" gets the default type,
    // because "bak" is unknown and "html" is never looked at.
    break;
  }
  // Encodings in the order they stand in the name: the last peeled first.
  size_t len = 0;
  // With a size of 0 the buffer is never touched, as the size test in the loop fails at once.
  if (encsize) encodings[0] = '\0';
  for (int i = n_enc - 1; i >= 0; --i) {
    const Row& r = enc_tab[enc_found[i]];
    // One more for the comma from the second name on. For "a.Z.gz", "compress" takes 8 and ",gzip"
    // 5, so with the NUL the buffer needs 14 bytes.
    size_t need = r.val_len + (len ? 1 : 0);
    // The list is cut between names, never inside one; the first name that does not fit ends it.
    if (len + need + 1 > encsize) break;
    if (len) encodings[len++] = ',';
    memcpy(encodings + len, r.val, r.val_len);
    len += r.val_len;
    // Ended after each name, so the text is complete if the next one does not fit.
    encodings[len] = '\0';
  }
  return type;
}

int mime_type_count() { return kTypes; }
// i is not checked and must lie from 0 to mime_type_count() - 1. init_mime reorders the rows, so
// an index taken before it may mean another row afterwards.
const char* mime_type_ext(int i) { return typ_tab[i].ext; }
const char* mime_type_val(int i) { return typ_tab[i].val; }
