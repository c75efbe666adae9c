// HTML listings of directories without an index file, written by a child
// process so that a large directory never holds up the GUI thread.
#pragma once
#include <cstdio>
#include <ctime>

#include "HttpConn.h"

// 0 when the listing is under way or a HEAD answer is prepared, -1 when an
// error answer is prepared.
int ls(httpd_conn* hc);
// The listing page for the open directory dir_fd, written to out (the
// child's work; tests call it directly). now is the wall clock.
void httpd_write_listing(httpd_conn* hc, int dir_fd, FILE* out, time_t now);
