// The set of descriptors the HTTP server waits on, each watched for reading
// or writing with a client datum, polled without waiting and handed back one
// by one.
#pragma once

struct pollfd;

// The most descriptors the server sizes its tables for, whatever the
// process's limit.
const int kFdwatchMaxFiles = 4096;

// Tests: a smaller capacity than the process's limit gives (0: the usual).
void fdwatch_set_max_files(int n);
// Sets up the watch; returns its capacity or -1 when memory is missing.
int fdwatch_get_nfiles();
// The capacity for a given RLIMIT_NOFILE soft and hard limit (hard < 0:
// unlimited) and what the soft limit is to be raised to.
int fdwatch_nfiles_for(long soft, long hard, long* raise_to);
void fdwatch_add_fd(int fd, void* client_data, int rw);
void fdwatch_del_fd(int fd);
int fdwatch(long timeout_msecs);
// Copies at most max of the watched descriptors (as for poll, revents 0) to
// out and returns how many are watched.
int fdwatch_copy_pollfds(struct pollfd* out, int max);
int fdwatch_check_fd(int fd);
// The next ready descriptor's datum, null for one without (the listening
// socket, or a descriptor removed or replaced after the poll), or
// FDW_NO_MORE when all were handed out.
void* fdwatch_get_next_client_data();
void fdwatch_logstats(long secs);
void fdwatch_destroy();
// The capacity set up by fdwatch_get_nfiles.
int fdwatch_nfiles();

#define FDW_READ 0
#define FDW_WRITE 1
#define FDW_NO_MORE (reinterpret_cast<void*>(-1L))
