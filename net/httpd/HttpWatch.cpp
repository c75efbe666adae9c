// poll(2)-based descriptor watch. Removal moves the last poll entry into the
// freed place, so the arrays stay dense.
#include "HttpWatch.h"

#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>

#include "HttpLog.h"

namespace {
// Length of all five arrays below. fd_rw, fd_data and poll_fdidx are indexed by descriptor, so a
// watched descriptor must be less than this.
int nfiles;
long nwatches;
// FDW_READ or FDW_WRITE while a descriptor is watched, -1 otherwise; this is the test for
// "watched" used throughout.
int* fd_rw;
void** fd_data;
struct pollfd* pollfds;
// The slot of a descriptor in pollfds, the inverse of pollfds[slot].fd; moving an entry means
// updating both.
int* poll_fdidx;
// Holds ready descriptors, not slots, so a removal may reorder pollfds while the results are still
// being handed out.
int* poll_rfdidx;
int npoll_fds, nreturned, next_ridx;
int max_files_override = 0;
}  // namespace

void fdwatch_set_max_files(int n) { max_files_override = n; }

// Soft 1024 and hard 65536 give 4096 both as capacity and as raise_to. With both limits at 8192,
// raise_to stays 8192, so the soft limit is never lowered, while the capacity is still cut to
// 4096.
int fdwatch_nfiles_for(long soft, long hard, long* raise_to) {
  long want = hard < 0 ? 8192 : hard;
  if (want > kFdwatchMaxFiles) want = kFdwatchMaxFiles;
  if (want < soft) want = soft;
  *raise_to = want;
  return static_cast<int>(want > kFdwatchMaxFiles ? kFdwatchMaxFiles : want);
}

int fdwatch_get_nfiles() {
  // Frees the tables of an earlier call, so setting up again starts with nothing watched.
  fdwatch_destroy();
  int n = getdtablesize();
  struct rlimit rl;
  if (getrlimit(RLIMIT_NOFILE, &rl) == 0) {
    long soft = rl.rlim_cur == RLIM_INFINITY ? kFdwatchMaxFiles : static_cast<long>(rl.rlim_cur);
    long hard = rl.rlim_max == RLIM_INFINITY ? -1 : static_cast<long>(rl.rlim_max);
    long raise_to;
    n = fdwatch_nfiles_for(soft, hard, &raise_to);
    if (rl.rlim_cur != RLIM_INFINITY && raise_to > static_cast<long>(rl.rlim_cur)) {
      rl.rlim_cur = static_cast<rlim_t>(raise_to);
      // The limit could not be raised, so the capacity falls back to what the old soft limit
      // allows.
      if (setrlimit(RLIMIT_NOFILE, &rl) != 0)
        n = static_cast<int>(soft > kFdwatchMaxFiles ? kFdwatchMaxFiles : soft);
    }
  }
  if (n > kFdwatchMaxFiles) n = kFdwatchMaxFiles;
  if (max_files_override > 0 && max_files_override < n) n = max_files_override;
  nfiles = n;
  nwatches = 0;
  fd_rw = static_cast<int*>(malloc(sizeof(int) * nfiles));
  fd_data = static_cast<void**>(malloc(sizeof(void*) * nfiles));
  pollfds = static_cast<struct pollfd*>(malloc(sizeof(struct pollfd) * nfiles));
  poll_fdidx = static_cast<int*>(malloc(sizeof(int) * nfiles));
  poll_rfdidx = static_cast<int*>(malloc(sizeof(int) * nfiles));
  if (!fd_rw || !fd_data || !pollfds || !poll_fdidx || !poll_rfdidx) {
    // Releases whichever arrays were allocated, as free ignores null, and sets the capacity back
    // to 0.
    fdwatch_destroy();
    return -1;
  }
  for (int i = 0; i < nfiles; ++i) {
    fd_rw[i] = -1;
    fd_data[i] = nullptr;
    poll_fdidx[i] = -1;
  }
  npoll_fds = nreturned = next_ridx = 0;
  return nfiles;
}

int fdwatch_nfiles() { return nfiles; }

void fdwatch_destroy() {
  free(fd_rw);
  free(fd_data);
  free(pollfds);
  free(poll_fdidx);
  free(poll_rfdidx);
  fd_rw = nullptr;
  fd_data = nullptr;
  pollfds = nullptr;
  poll_fdidx = poll_rfdidx = nullptr;
  nfiles = npoll_fds = nreturned = next_ridx = 0;
}

void fdwatch_add_fd(int fd, void* client_data, int rw) {
  if (fd < 0 || fd >= nfiles || fd_rw[fd] != -1) {
    httpd_syslog(LOG_ERR, "bad fd (%d) passed to fdwatch_add_fd!", fd);
    return;
  }
  if (npoll_fds >= nfiles) {
    httpd_syslog(LOG_ERR, "too many fds in poll_add_fd!");
  } else {
    pollfds[npoll_fds].fd = fd;
    pollfds[npoll_fds].events = rw == FDW_READ ? POLLIN : POLLOUT;
    // The slot may still hold an old result; zero marks the descriptor as not yet polled for
    // fdwatch_get_next_client_data.
    pollfds[npoll_fds].revents = 0;
    poll_fdidx[fd] = npoll_fds;
    ++npoll_fds;
  }
  fd_rw[fd] = rw;
  fd_data[fd] = client_data;
}

void fdwatch_del_fd(int fd) {
  if (fd < 0 || fd >= nfiles || fd_rw[fd] == -1) {
    httpd_syslog(LOG_ERR, "bad fd (%d) passed to fdwatch_del_fd!", fd);
    return;
  }
  int idx = poll_fdidx[fd];
  if (idx < 0 || idx >= nfiles) {
    httpd_syslog(LOG_ERR, "bad idx (%d) in poll_del_fd!", idx);
  } else {
    --npoll_fds;
    // Removing 5 from slots 5, 7, 9 leaves 9, 7, and poll_fdidx[9] becomes 0. The moved entry
    // keeps its revents, so its pending result survives. When fd is itself the last entry it is
    // copied onto itself, so its index must be cleared after the move, not before.
    pollfds[idx] = pollfds[npoll_fds];
    poll_fdidx[pollfds[idx].fd] = idx;
    pollfds[npoll_fds].fd = -1;
    poll_fdidx[fd] = -1;
  }
  fd_rw[fd] = -1;
  fd_data[fd] = nullptr;
}

int fdwatch(long timeout_msecs) {
  ++nwatches;
  nreturned = next_ridx = 0;
  int r = poll(pollfds, static_cast<nfds_t>(npoll_fds), static_cast<int>(timeout_msecs));
  // On a time-out or error nreturned is already 0, so no results of an earlier poll are handed
  // out.
  if (r <= 0) return r;
  int ridx = 0;
  for (int i = 0; i < npoll_fds && ridx < r; ++i) {
    if (pollfds[i].revents & (POLLIN | POLLOUT | POLLERR | POLLHUP | POLLNVAL))
      poll_rfdidx[ridx++] = pollfds[i].fd;
  }
  nreturned = ridx;
  return ridx;
}

int fdwatch_copy_pollfds(struct pollfd* out, int max) {
  for (int i = 0; i < npoll_fds && i < max; ++i) out[i] = pollfd{pollfds[i].fd, pollfds[i].events, 0};
  // The full count, even above max, lets the caller notice a truncated copy.
  return npoll_fds;
}

int fdwatch_check_fd(int fd) {
  if (fd < 0 || fd >= nfiles || fd_rw[fd] == -1) {
    httpd_syslog(LOG_ERR, "bad fd (%d) passed to fdwatch_check_fd!", fd);
    return 0;
  }
  int idx = poll_fdidx[fd];
  if (idx < 0 || idx >= nfiles) {
    httpd_syslog(LOG_ERR, "bad fdidx (%d) in poll_check_fd!", idx);
    return 0;
  }
  short rev = pollfds[idx].revents;
  // An error outweighs readiness: POLLIN with POLLERR gives 0. Otherwise the result is a mask of
  // poll bits, not 1.
  if (rev & POLLERR) return 0;
  if (fd_rw[fd] == FDW_READ) return rev & (POLLIN | POLLHUP | POLLNVAL);
  return rev & (POLLOUT | POLLHUP | POLLNVAL);
}

void* fdwatch_get_next_client_data() {
  if (next_ridx >= nreturned) return FDW_NO_MORE;
  int ridx = next_ridx++;
  if (ridx < 0 || ridx >= nfiles) {
    httpd_syslog(LOG_ERR, "bad ridx (%d) in poll_get_fd!", ridx);
    return nullptr;
  }
  int fd = poll_rfdidx[ridx];
  if (fd < 0 || fd >= nfiles || fd_rw[fd] == -1) return nullptr;
  // A descriptor closed and reused after the poll has no result yet.
  int idx = poll_fdidx[fd];
  if (idx < 0 || pollfds[idx].revents == 0) return nullptr;
  return fd_data[fd];
}

void fdwatch_logstats(long secs) {
  if (secs > 0)
    httpd_syslog(LOG_INFO, "  fdwatch - %ld %ss (%g/sec)", nwatches, "poll",
                 static_cast<double>(nwatches) / static_cast<double>(secs));
  // Starts a new counting interval, even when secs is 0 and no line was logged.
  nwatches = 0;
}
