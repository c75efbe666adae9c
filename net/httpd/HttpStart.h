// Deciding the answer to a parsed request: a virtual file of the
// application, a real file, an index file or listing for a directory, a
// redirect, a CGI program, or an error.
#pragma once
#include <ctime>

#include "HttpConn.h"

enum { START_LATER = 1 };
// 0 when the response is under way, -1 when an error response is prepared,
// START_LATER when the application is still making the virtual file the
// request names (nothing is prepared: ask again later). now is the cache's
// clock (monotonic seconds).
int httpd_start_request(httpd_conn* hc, time_t now);
// Sets the request's type and encodings from its file name.
void figure_mime(httpd_conn* hc);
