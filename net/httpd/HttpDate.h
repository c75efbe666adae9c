// HTTP dates: parsing the forms clients send, and formatting the one form
// the server sends (with fixed English names, whatever the locale).
#pragma once
#include <ctime>

// Seconds since 1970 (UTC), or -1 when the text fits no known form.
time_t tdate_parse(const char* str);
// 1 and the number when the name is a weekday / month; lower-cases it.
int scan_wday(char* str_wday, long* tm_wdayP);
int scan_mon(char* str_mon, long* tm_monP);
// "Sun, 06 Nov 1994 08:49:37 GMT" into buf (at least 32 bytes).
void httpd_format_date(time_t t, char* buf, int size);
