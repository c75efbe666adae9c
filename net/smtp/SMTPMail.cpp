#include "SMTPMail.h"

#include <curl/curl.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

namespace {

std::string g_strCAFile;
long g_lConnectTimeout = 15;
long g_lTotalTimeout = 120;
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

void vSetMailCAFile(const std::string& path) { g_strCAFile = path; }

void vSetMailTimeouts(long connectSeconds, long totalSeconds) {
  g_lConnectTimeout = connectSeconds;
  g_lTotalTimeout = totalSeconds;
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

std::string strMailMessage(const char* from, const char* to, const char* subject, const char* body,
                           size_t bodyLength) {
  std::string msg;
  char date[64];
  const std::time_t now = std::time(nullptr);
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
  vAddHeader(msg, "Subject", strNoBreaks(subject));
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
  if (!g_strCAFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, g_strCAFile.c_str());
  curl_easy_setopt(curl, CURLOPT_MAIL_FROM, mailFrom.c_str());
  curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
  curl_easy_setopt(curl, CURLOPT_READFUNCTION, uploadDataCallback);
  curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
  curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(msg.size()));
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, g_lConnectTimeout);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, g_lTotalTimeout);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);

  const CURLcode res = curl_easy_perform(curl);
  if (res != CURLE_OK)
    std::fprintf(stderr, "mail to %s through %s: %s\n", rcpt.c_str(), url.c_str(), curl_easy_strerror(res));
  if (callback) callback(res == CURLE_OK ? 1 : 0, curl_easy_strerror(res));
  curl_slist_free_all(recipients);
  curl_easy_cleanup(curl);
  return 0;
}
