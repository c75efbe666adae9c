/*
 * Holds response bodies in heap memory as reference-counted records on one linked list, with a
 * linear-probing hash table over those read from disk. A request gets its body and a handle from
 * mmc_map and gives the handle back through mmc_unmap; a shared body then stays until mmc_cleanup
 * finds it idle too long. Dropped records move to a free list for reuse. The state is file-level
 * and has no lock, so calls must not overlap. Times passed in must come from one clock, since ages
 * are differences between them.
 */
#include "HttpCache.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "HttpLog.h"
#include "HttpTimers.h"
#include "LTypes.h"

namespace {
// Apart from while mmc_map builds it, a record is on maps or on free_maps, both linked through
// next.
struct Map {
  ino_t ino;
  dev_t dev;
  off_t size;
  struct timespec ct;
  int refcount;
  time_t reftime;
  void* addr;
  u32 hash;
  int hash_idx;  // slot in the hash table, -1 for per-request content
  Map* next;
};

// Its address is non-null, so an empty body differs from a failure; it is static storage and must
// not reach free().
char zero_length_marker;  // the content of every empty file

Map* maps;
Map* free_maps;
// alloc_count equals map_count plus free_count between calls; mmc_logstats checks this.
int alloc_count, map_count, free_count;
long long mapped_bytes;
Map** hash_table;
int hash_size;
// hash_size - 1, usable as a mask because the size starts at 1024 and only doubles.
u32 hash_mask;
long expire_age = 600;

std::unordered_set<void*>& pending_content() {
  static std::unordered_set<void*> s;
  return s;
}

// Wide fields are cut to 32 bits, which costs at most extra probes, as same_key compares the full
// values.
u32 hash_key(ino_t ino, dev_t dev, off_t size, const struct timespec& ct) {
  u32 h = 177573;
  h ^= static_cast<u32>(ino);
  h += h << 5;
  h ^= static_cast<u32>(dev);
  h += h << 5;
  h ^= static_cast<u32>(size);
  h += h << 5;
  h ^= static_cast<u32>(ct.tv_sec) ^ static_cast<u32>(ct.tv_nsec);
  return h;
}

bool same_key(const Map* m, ino_t ino, dev_t dev, off_t size, const struct timespec& ct) {
  return m->ino == ino && m->dev == dev && m->size == size && m->ct.tv_sec == ct.tv_sec &&
         m->ct.tv_nsec == ct.tv_nsec;
}

// Probes from the hash's slot and wraps: with 1024 slots, hash 2047 starts at 1023 and goes on at
// 0. False means the table is full.
bool add_hash(Map* m) {
  int i = static_cast<int>(m->hash & hash_mask);
  for (int n = 0; n < hash_size; ++n) {
    if (!hash_table[i]) {
      hash_table[i] = m;
      m->hash_idx = i;
      return true;
    }
    i = (i + 1) & static_cast<int>(hash_mask);
  }
  return false;
}

// Keeps the table at most a third full before an entry is added. With 1024 slots 341 entries pass
// (1023); 342 (1026) need 2052 slots, so doubling stops at 4096. Per-request entries count too,
// though they take no slot.
bool check_hash_size() {
  if (hash_table && map_count * 3 <= hash_size) return true;
  int new_size = hash_table ? hash_size : 1024;
  while (new_size < map_count * 6) new_size *= 2;
  Map** t = static_cast<Map**>(calloc(static_cast<size_t>(new_size), sizeof(Map*)));
  if (!t) return false;
  free(hash_table);
  hash_table = t;
  hash_size = new_size;
  hash_mask = static_cast<u32>(new_size - 1);
  // The old hash_idx now only marks an entry as keyed; add_hash replaces it with the new slot.
  for (Map* m = maps; m; m = m->next)
    if (m->hash_idx >= 0 && !add_hash(m)) return false;
  return true;
}

Map* find_hash(ino_t ino, dev_t dev, off_t size, const struct timespec& ct) {
  if (!hash_table) return nullptr;
  u32 h = hash_key(ino, dev, size, ct);
  int i = static_cast<int>(h & hash_mask);
  // An empty slot ends the search, which relies on remove_hash leaving no gap in a chain.
  for (int n = 0; n < hash_size && hash_table[i]; ++n) {
    Map* m = hash_table[i];
    if (m->hash == h && same_key(m, ino, dev, size, ct)) return m;
    i = (i + 1) & static_cast<int>(hash_mask);
  }
  return nullptr;
}

// Empties a slot and moves up the entries behind it, so no probe chain is
// cut short.
void remove_hash(Map* m) {
  int i = m->hash_idx;
  if (i < 0) return;
  hash_table[i] = nullptr;
  m->hash_idx = -1;
  int j = (i + 1) & static_cast<int>(hash_mask);
  while (hash_table[j]) {
    Map* o = hash_table[j];
    // Clearing the slot first guarantees add_hash a free one. If two entries of hash 5 sit in
    // slots 5 and 6, removing the first moves the second to 5, where find_hash starts.
    hash_table[j] = nullptr;
    add_hash(o);
    j = (j + 1) & static_cast<int>(hash_mask);
  }
}

void give_back(Map* m) {
  m->next = free_maps;
  free_maps = m;
  ++free_count;
}

// Takes the link that points to the record, so after the call the caller's link already names the
// next one. The reference count is not checked here.
void really_unmap(Map** mm) {
  Map* m = *mm;
  if (m->addr && m->addr != &zero_length_marker) free(m->addr);
  m->addr = nullptr;
  remove_hash(m);
  *mm = m->next;
  --map_count;
  mapped_bytes -= m->size;
  // Must follow the unlinking above, because give_back overwrites next.
  give_back(m);
}

// Safe to run in the middle of mmc_map: the record being built is not on maps yet.
void panic() {
  httpd_syslog(LOG_ERR, "mmc panic - freeing all unreferenced maps");
  for (Map** mm = &maps; *mm;) {
    if ((*mm)->refcount == 0)
      really_unmap(mm);
    else
      mm = &(*mm)->next;
  }
}

// Frees kept entry records down to keep of them.
void free_kept(int keep) {
  while (free_maps && free_count > keep) {
    Map* m = free_maps;
    free_maps = m->next;
    free(m);
    --free_count;
    --alloc_count;
  }
}

void* alloc_retry(size_t n) {
  void* p = malloc(n);
  if (!p) {
    panic();
    p = malloc(n);
  }
  return p;
}
}  // namespace

void* httpd_alloc_content(size_t size) {
  // One byte for size 0, so null means only that memory ran out.
  void* p = malloc(size ? size : 1);
  if (p) pending_content().insert(p);
  return p;
}

// A second call for the same block returns 0, so ownership passes once.
int mmc_adopt_content(void* p) { return pending_content().erase(p) ? 1 : 0; }

// Each success needs one mmc_unmap; on failure the result and the handle are null. The record
// joins maps only when its content is complete, so the error paths just release what they hold and
// give the record back.
void* mmc_map(int dir_fd, HTTPCALLBACK hook, const char* filename, const char* type, struct stat* sb,
              const struct timespec& key_ctime, time_t now, void** handle) {
  *handle = nullptr;
  if (!check_hash_size()) {
    httpd_syslog(LOG_ERR, "check_hash_size() failure");
    return nullptr;
  }
  bool real_file = sb->st_ino != 0 || sb->st_dev != 0;
  if (real_file) {
    // A hit asks neither the hook nor the disk.
    Map* m = find_hash(sb->st_ino, sb->st_dev, sb->st_size, key_ctime);
    if (m) {
      ++m->refcount;
      m->reftime = now;
      *handle = m;
      return m->addr;
    }
  }
  int fd = -1;
  if (real_file) {
    // O_NONBLOCK keeps the open from waiting on a FIFO without a writer.
    fd = openat(dir_fd, filename, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
      httpd_syslog(LOG_ERR, "open - %m");
      return nullptr;
    }
  }
  Map* m;
  if (free_maps) {
    m = free_maps;
    free_maps = m->next;
    --free_count;
  } else {
    m = static_cast<Map*>(malloc(sizeof(Map)));
    if (!m) {
      if (fd >= 0) close(fd);
      httpd_syslog(LOG_ERR, "out of memory allocating a Map");
      return nullptr;
    }
    ++alloc_count;
  }
  m->addr = nullptr;
  m->hash_idx = -1;
  int hook_len = 0;
  void* hook_data = nullptr;
  if (hook && sb->st_size > 0) {
    hook_len = hook(real_file ? fd : 0, const_cast<char*>(filename), const_cast<char*>(type), sb, &hook_data,
                    HTTP_HOOK_CONTENT);
    // A length without data counts as no answer: a real file is then read from disk, a virtual one
    // fails.
    if (hook_len > 0 && !hook_data) hook_len = 0;
    // Must precede the copy into m->size, which sets the length sent and counted.
    if (hook_len > 0) sb->st_size = hook_len;
  }
  m->ino = sb->st_ino;
  m->dev = sb->st_dev;
  m->size = sb->st_size;
  m->ct = key_ctime;
  m->refcount = 1;
  m->reftime = now;
  // Hook content gets no slot, so a later request cannot find it by the file's identity.
  bool keyed = real_file && hook_len <= 0;
  if (m->size == 0) {
    m->addr = &zero_length_marker;
    if (hook_data && mmc_adopt_content(hook_data)) free(hook_data);
  } else if (hook_len > 0) {
    // The hook's content: taken over when it came from httpd_alloc_content,
    // else copied, so a later regeneration cannot change a running download.
    if (mmc_adopt_content(hook_data)) {
      m->addr = hook_data;
    } else {
      m->addr = alloc_retry(static_cast<size_t>(hook_len));
      if (m->addr) memcpy(m->addr, hook_data, static_cast<size_t>(hook_len));
    }
    if (!m->addr) {
      httpd_syslog(LOG_ERR, "out of memory storing a file");
      if (fd >= 0) close(fd);
      give_back(m);
      return nullptr;
    }
  } else if (!real_file) {
    // A virtual file whose content the hook did not supply: there is no
    // file to read.
    httpd_syslog(LOG_ERR, "no content for virtual file %.80s", filename);
    give_back(m);
    return nullptr;
  } else {
    m->addr = alloc_retry(static_cast<size_t>(m->size));
    if (!m->addr) {
      httpd_syslog(LOG_ERR, "out of memory storing a file");
      close(fd);
      give_back(m);
      return nullptr;
    }
    off_t got = 0;
    while (got < m->size) {
      ssize_t r = read(fd, static_cast<char*>(m->addr) + got, static_cast<size_t>(m->size - got));
      if (r < 0 && errno == EINTR) continue;
      // End of file here means the file shrank after its size was taken; the check below then
      // refuses the short body.
      if (r <= 0) break;
      got += r;
    }
    if (got != m->size) {
      httpd_syslog(LOG_ERR, "read - %m");
      close(fd);
      free(m->addr);
      m->addr = nullptr;
      give_back(m);
      return nullptr;
    }
  }
  if (fd >= 0) close(fd);
  m->hash = hash_key(m->ino, m->dev, m->size, m->ct);
  if (keyed && !add_hash(m)) {
    httpd_syslog(LOG_ERR, "add_hash() failure");
    if (m->addr != &zero_length_marker) free(m->addr);
    m->addr = nullptr;
    give_back(m);
    return nullptr;
  }
  m->next = maps;
  maps = m;
  ++map_count;
  mapped_bytes += m->size;
  *handle = m;
  return m->addr;
}

time_t mmc_now() { return static_cast<time_t>(tmr_now_ms() / 1000); }

void mmc_unmap(void* handle, time_t now) {
  Map* m = static_cast<Map*>(handle);
  // Searching the list by address means an unknown handle is logged without being dereferenced.
  Map** mm = &maps;
  while (*mm && *mm != m) mm = &(*mm)->next;
  if (!*mm) {
    httpd_syslog(LOG_ERR, "mmc_unmap failed to find entry!");
    return;
  }
  if (m->refcount <= 0) {
    httpd_syslog(LOG_ERR, "mmc_unmap found zero or negative refcount!");
    return;
  }
  --m->refcount;
  m->reftime = now;
  // Content of one request goes with it.
  if (m->refcount == 0 && m->hash_idx < 0) really_unmap(mm);
}

void mmc_cleanup(time_t now) {
  for (Map** mm = &maps; *mm;) {
    Map* m = *mm;
    if (m->refcount == 0 && now - m->reftime >= expire_age)
      really_unmap(mm);
    else
      mm = &m->next;
  }
  // The new age takes effect at the next sweep. Under pressure 600 falls to 400, then 266, down to
  // 60; with few entries it rises to 750, then 937, up to 1800. In between it stays.
  if (mapped_bytes > 1000000000LL || map_count > 1000) {
    expire_age = expire_age * 2 / 3;
    if (expire_age < 60) expire_age = 60;
  } else if (map_count < 500) {
    expire_age = expire_age * 5 / 4;
    if (expire_age > 1800) expire_age = 1800;
  }
  free_kept(100);
}

// Frees entries even while referenced, so no handle or content pointer may be used afterwards.
void mmc_destroy() {
  while (maps) really_unmap(&maps);
  free_kept(0);
  // Only after the loop above, since remove_hash still works on the table.
  free(hash_table);
  hash_table = nullptr;
  hash_size = 0;
  hash_mask = 0;
  expire_age = 600;
  for (void* p : pending_content()) free(p);
  pending_content().clear();
}

void mmc_logstats(long secs) {
  (void)secs;
  httpd_syslog(LOG_INFO,
               "  map cache - %d allocated, %d active (%lld bytes), %d free; hash size: %d; expire age: %ld",
               alloc_count, map_count, mapped_bytes, free_count, hash_size, expire_age);
  if (map_count + free_count != alloc_count) httpd_syslog(LOG_ERR, "map counts don't add up!");
}

int mmc_map_count() { return map_count; }
int mmc_alloc_count() { return alloc_count; }
int mmc_free_count() { return free_count; }
int mmc_hash_size() { return hash_size; }
long mmc_expire_age() { return expire_age; }
long long mmc_mapped_bytes() { return mapped_bytes; }
int mmc_users(void* handle) { return handle ? static_cast<Map*>(handle)->refcount : 0; }
// Takes no reference, so the handle is good only while the entry stays cached.
void* mmc_find(const struct stat* sb, const struct timespec& key_ctime) {
  return find_hash(sb->st_ino, sb->st_dev, sb->st_size, key_ctime);
}
