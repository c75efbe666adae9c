// The file cache: every body is sent from memory. Real files are keyed by
// their identity (inode, device, length, change time), shared by the
// connections that send them at the same time and kept for a while after
// the last use. Content from the application's hook belongs to the request
// that asked for it and is dropped when that request ends.
#pragma once
#include <sys/stat.h>

#include <ctime>

#include "HTTPServer.h"

// The content of file name (relative to dir_fd) or null (logged). For
// content from the hook, st_size of sb becomes its length. handle
// identifies the entry for mmc_unmap.
void* mmc_map(int dir_fd, HTTPCALLBACK hook, const char* filename, const char* type, struct stat* sb,
              const struct timespec& key_ctime, time_t now, void** handle);
void mmc_unmap(void* handle, time_t now);
void mmc_cleanup(time_t now);
// The cache's clock: monotonic seconds.
time_t mmc_now();
void mmc_destroy();
void mmc_logstats(long secs);

// Takes content obtained from httpd_alloc_content back from the registry of
// such blocks: 1 when it was one (the cache then owns it).
int mmc_adopt_content(void* p);

// State, for the statistics and tests.
int mmc_map_count();
int mmc_alloc_count();
int mmc_free_count();
int mmc_hash_size();
long mmc_expire_age();
long long mmc_mapped_bytes();
int mmc_users(void* handle);
// Finds a keyed entry again (tests): its handle or null.
void* mmc_find(const struct stat* sb, const struct timespec& key_ctime);
