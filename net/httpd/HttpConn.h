// The server record, the per-connection request record with its growable
// strings, accepting a connection into a record, and the check that a
// complete request has arrived.
#pragma once
#include <netinet/in.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>

#include "HTTPServer.h"
#include "LTypes.h"

struct httpd_server {
  char* binding_hostname;  // never set: all addresses
  char* server_hostname;   // from gethostname, null when empty
  u16 port;
  char* cgi_pattern;
  int cgi_limit;
  int cgi_count;
  const char* charset;
  const char* p3p;
  int max_age;
  char* cwd;  // the document directory, ending in "/"
  size_t cwd_len;
  int cwd_fd;  // the document directory, opened: every name resolves below it
  int listen4_fd;
  int listen6_fd;  // always -1
  int no_log;
  int no_symlink_check;
  HTTPCALLBACK hook;
};

// One request on one connection; reused by the connection slot.
struct httpd_conn {
  int buffers_ready;
  httpd_server* server;
  struct sockaddr_in peer_addr;
  char* in_buf;
  size_t in_capacity;
  size_t in_len;
  size_t scan_pos;
  int scan_state;
  int method;
  int status;
  off_t body_length;
  off_t body_sent;
  char* raw_url;
  char* url_path;
  size_t url_path_cap;
  const char* protocol;
  char* req_name;
  size_t req_name_cap;
  char* file_name;
  size_t file_name_cap;
  char* content_encodings;
  size_t content_encodings_cap;
  char* path_info;
  size_t path_info_cap;
  char* query;
  size_t query_cap;
  const char* referer_hdr;
  const char* origin_hdr;
  const char* sec_fetch_site_hdr;  // where a browser says the request comes from
  const char* agent_hdr;
  char* accept_hdr;
  size_t accept_hdr_cap;
  char* accept_encoding_hdr;
  size_t accept_encoding_hdr_cap;
  const char* accept_language_hdr;
  const char* cookie_hdr;
  const char* content_type_hdr;
  char* url_host;
  size_t url_host_cap;
  const char* host_hdr;
  const char* authorization_hdr;
  char* out_buf;
  size_t out_buf_cap;
  size_t out_len;
  time_t ims_time;
  time_t range_if_time;
  long content_length_hdr;
  const char* mime_type;
  int with_headers;
  int http11;
  int has_range;
  off_t range_first;
  off_t range_last;
  int wants_keep_alive;
  int linger_on_close;
  int child_owns;  // a child process (CGI, listing) answers and reads any body
  struct stat stat_buf;
  // The file's own change and modification times (the stat record's are
  // overwritten with the access time for the response), for the cache key.
  struct timespec key_ctime;
  int is_virtual;  // the application's hook answers for the name
  int sock;
  void* body_addr;
  void* map_handle;  // the cache entry of body_addr
  int oom;           // a string could not grow: the connection is dropped
  char client_addr[INET_ADDRSTRLEN];
};

enum { METHOD_UNKNOWN = 0, METHOD_GET = 1, METHOD_HEAD = 2, METHOD_POST = 3 };
enum { GR_NO_REQUEST = 0, GR_GOT_REQUEST = 1, GR_BAD_REQUEST = 2 };
enum { GC_FAIL = 0, GC_OK = 1, GC_NO_MORE = 2 };

// Makes room for size characters and the terminator; 0 (logged, and the
// record marked) when memory is missing.
int httpd_realloc_str(char** strP, size_t* maxsizeP, size_t size);
int httpd_get_conn(httpd_server* hs, int listen_fd, httpd_conn* hc);
// Sets a fresh record up as after an accept of socket fd (tests and the
// fuzz target feed bytes without a socket).
int httpd_init_conn(httpd_server* hs, httpd_conn* hc, int fd);
int httpd_got_request(httpd_conn* hc);
const char* httpd_method_str(int method);
void httpd_destroy_conn(httpd_conn* hc);
void httpd_logstats(long secs);
int httpd_str_alloc_count();
long httpd_str_alloc_size();
