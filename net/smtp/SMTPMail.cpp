#include "SMTPMail.h"

#include <curl/curl.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

#include "LHost.h"

namespace {

// The settings of the transfer; the sender thread reads them while the GUI
// thread (or a test) may set them.
std::mutex g_mtxSettings;
std::string g_strCAFile;
// Every wait is bounded: the connection (name look-up included), the whole
// transfer, and each answer of the server, which also bounds the wait for the
// answer to QUIT when the handle is released. Together no mail occupies the
// sender for more than a minute.
long g_lConnectTimeout = 15;
long g_lTotalTimeout = 40;
long g_lResponseTimeout = 15;
// A header line is at most 998 characters before its CR LF.
const size_t kMaxHeader = 998;

std::string strNoBreaks(const char* s) {
  std::string out;
  for (; s && *s; ++s)
    if (*s != '\r' && *s != '\n') out += *s;
  return out;
}

void vAddHeader(std::string& msg, const char* name, const std::string& value) {
  std::string line = std::string(name) + ": " + value;
  if (line.size() > kMaxHeader) line.resize(kMaxHeader);
  msg += line + "\r\n";
}

// The longest encoded word is 75 characters (RFC 2047).
const size_t kMaxEncodedWord = 75;

struct tagUpload {
  const std::string* pMsg;
  size_t uPos;
};

size_t uploadDataCallback(char* buffer, size_t size, size_t count, void* state) {
  tagUpload* u = static_cast<tagUpload*>(state);
  const size_t room = size * count;
  if (!u || room == 0 || u->uPos >= u->pMsg->size()) return 0;
  size_t n = u->pMsg->size() - u->uPos;
  if (n > room) n = room;
  std::memcpy(buffer, u->pMsg->data() + u->uPos, n);
  u->uPos += n;
  return n;
}

}  // namespace

void vSetMailCAFile(const std::string& path) {
  std::lock_guard<std::mutex> lock(g_mtxSettings);
  g_strCAFile = path;
}

void vSetMailTimeouts(long connectSeconds, long totalSeconds, long responseSeconds) {
  std::lock_guard<std::mutex> lock(g_mtxSettings);
  g_lConnectTimeout = connectSeconds;
  g_lTotalTimeout = totalSeconds;
  g_lResponseTimeout = responseSeconds;
}

std::string strMailURL(const char* server) {
  const std::string s = strNoBreaks(server);
  if (s.rfind("smtp://", 0) == 0 || s.rfind("smtps://", 0) == 0) return s;
  return "smtp://" + s;
}

std::string strMailAddress(const char* address) {
  const std::string a = strNoBreaks(address);
  if (!a.empty() && a[0] == '<') return a;
  return "<" + a + ">";
}

std::string strMailSubjectHeader(const char* subject) {
  // A plain subject fits its header line; an encoded one is folded.
  const std::string s = strNoBreaks(subject).substr(0, kMaxHeader - std::strlen("Subject: "));
  bool plain = true;
  for (unsigned char c : s)
    if (c >= 0x80 || c < 0x20 || c == 0x7F) plain = false;
  if (plain) return s;
  // The 8-bit text goes out as "Q" encoded words in the body's character set,
  // folded onto continuation lines so that no line grows too long.
  static const char kOpen[] = "=?ISO-8859-1?Q?";
  static const char kClose[] = "?=";
  const size_t room = kMaxEncodedWord - (sizeof kOpen - 1) - (sizeof kClose - 1);
  std::string out, word;
  auto flush = [&]() {
    if (word.empty()) return;
    if (!out.empty()) out += "\r\n ";
    out += kOpen + word + kClose;
    word.clear();
  };
  for (unsigned char c : s) {
    char piece[4];
    if (c == ' ')
      std::snprintf(piece, sizeof piece, "_");
    else if (c >= 0x80 || c < 0x20 || c == 0x7F || c == '=' || c == '?' || c == '_')
      std::snprintf(piece, sizeof piece, "=%02X", c);
    else
      std::snprintf(piece, sizeof piece, "%c", c);
    if (word.size() + std::strlen(piece) > room) flush();
    word += piece;
  }
  flush();
  return out;
}

std::string strMailMessage(const char* from, const char* to, const char* subject, const char* body,
                           size_t bodyLength) {
  std::string msg;
  char date[64];
  // The panel's clock, as the report's own date line.
  const std::time_t now = HostWallNow();
  std::tm tm;
  localtime_r(&now, &tm);
  std::strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S %z", &tm);
  // The part of the sender's address behind the '@' names the Message-ID's host.
  std::string host = strNoBreaks(from);
  const size_t at = host.find('@');
  host = at == std::string::npos ? "vantor" : host.substr(at + 1);
  while (!host.empty() && (host.back() == '>' || host.back() == ' ')) host.pop_back();
  if (host.empty()) host = "vantor";
  static unsigned s_uCount = 0;
  char id[160];
  std::snprintf(id, sizeof id, "<%lld.%u.%u@%s>", static_cast<long long>(now), static_cast<unsigned>(clock()),
                ++s_uCount, host.substr(0, 100).c_str());

  vAddHeader(msg, "From", strMailAddress(from));
  vAddHeader(msg, "To", strMailAddress(to));
  // The subject may be folded over several lines of encoded words.
  msg += "Subject: " + strMailSubjectHeader(subject) + "\r\n";
  vAddHeader(msg, "Date", date);
  vAddHeader(msg, "Message-ID", id);
  vAddHeader(msg, "MIME-Version", "1.0");
  vAddHeader(msg, "Content-Type", "text/plain; charset=ISO-8859-1");
  vAddHeader(msg, "Content-Transfer-Encoding", "8bit");
  msg += "\r\n";
  // Every line ends in CR LF: a lone LF or CR becomes CR LF.
  msg.reserve(msg.size() + bodyLength + bodyLength / 20 + 2);
  for (size_t i = 0; body && i < bodyLength; ++i) {
    const char c = body[i];
    if (c == '\r') {
      msg += "\r\n";
      if (i + 1 < bodyLength && body[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      msg += "\r\n";
    } else {
      msg += c;
    }
  }
  if (msg.size() < 2 || msg.compare(msg.size() - 2, 2, "\r\n") != 0) msg += "\r\n";
  return msg;
}

int Send_eMail(const char* to, const char* from, const char* server, const char* user, const char* password,
               const char* subject, const char* body, size_t bodyLength, MAILRESULTCALLBACK callback) {
  static std::once_flag s_init;
  std::call_once(s_init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  CURL* curl = curl_easy_init();
  if (!curl) return 0;

  // The message is built once and owned here: the caller's buffer may be
  // reused while the transfer runs.
  const std::string msg = strMailMessage(from, to, subject, body, bodyLength);
  tagUpload upload{&msg, 0};
  const std::string url = strMailURL(server);
  const std::string mailFrom = strMailAddress(from);
  const std::string rcpt = strMailAddress(to);
  curl_slist* recipients = curl_slist_append(nullptr, rcpt.c_str());

  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "smtp,smtps");
  const bool login = user && *user && password && *password;
  if (login) {
    // The login never goes over a plain connection.
    curl_easy_setopt(curl, CURLOPT_USERNAME, user);
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password);
    curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
  }
  std::string caFile;
  long connectTimeout, totalTimeout, responseTimeout;
  {
    std::lock_guard<std::mutex> lock(g_mtxSettings);
    caFile = g_strCAFile;
    connectTimeout = g_lConnectTimeout;
    totalTimeout = g_lTotalTimeout;
    responseTimeout = g_lResponseTimeout;
  }
  if (!caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
  curl_easy_setopt(curl, CURLOPT_MAIL_FROM, mailFrom.c_str());
  curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
  curl_easy_setopt(curl, CURLOPT_READFUNCTION, uploadDataCallback);
  curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
  curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(msg.size()));
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, connectTimeout);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, totalTimeout);
  curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, responseTimeout);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);

  const CURLcode res = curl_easy_perform(curl);
  if (res != CURLE_OK)
    std::fprintf(stderr, "mail to %s through %s: %s\n", rcpt.c_str(), url.c_str(), curl_easy_strerror(res));
  if (callback) callback(res == CURLE_OK ? 1 : 0, curl_easy_strerror(res));
  curl_slist_free_all(recipients);
  curl_easy_cleanup(curl);
  return 0;
}
