// Replacing writes: the temporary file a write goes to, and how it takes the old file's place.
// The temporary lies beside the file a symbolic link names (the link stays a link) and takes the
// old file's mode. Where the file system allows it the temporary has no name until the moment it
// is renamed over the old file, so a crash leaves nothing behind; elsewhere (the browser's file
// system) it is named after this program and its process, and a later write removes it only once
// that process is gone and the file is over a minute old.
#include <cerrno>
#include <climits>
#include <cstdint>
#include <ctime>
#include <set>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "internal.h"

namespace {

// Named temporaries of this process's writes still open.
std::set<std::string> g_openTemporaries;

constexpr int kLinkHops = 40;           // as the system allows before ELOOP
constexpr time_t kAbandonedAfter = 60;  // seconds: no write of the game's lasts anywhere near this
const char kSuffixChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

std::string FolderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "<name>.tmp-glissara-<pid>-": what a temporary of this process for the file is called, before
// six letters or digits that tell its writes apart.
std::string TemporaryPrefix(const std::string& target, long pid) {
    return target + ".tmp-glissara-" + std::to_string(pid) + "-";
}

// Six letters or digits, different at every call (the game's own rand is never touched).
std::string Suffix() {
    static uint64_t state = 0;
    if (state == 0) {
        timespec t;
        clock_gettime(CLOCK_MONOTONIC, &t);
        state = ((uint64_t)t.tv_sec * 1000000000u + (uint64_t)t.tv_nsec) ^ ((uint64_t)getpid() << 32) ^ 1;
    }
    std::string s;
    for (int i = 0; i < 6; i++) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        s += kSuffixChars[state % (sizeof kSuffixChars - 1)];
    }
    return s;
}

// The file a write of path replaces: path itself, or the file its chain of symbolic links names
// (which need not exist yet). Empty for a chain that never ends.
std::string FollowLinks(std::string path) {
    for (int hop = 0; hop < kLinkHops; hop++) {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        char buf[PATH_MAX];
        ssize_t n = readlink(path.c_str(), buf, sizeof buf - 1);
        if (n <= 0) return path;
        std::string link(buf, (size_t)n);
        path = link[0] == '/' ? link : FolderOf(path) + "/" + link;
    }
    return std::string();
}

// The mode the new file takes: the old file's, or rw-r--r-- for a new one.
mode_t ModeFor(const std::string& target) {
    struct stat st;
    if (stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 07777;
    return 0644;
}

// True when the process that named a temporary may still be writing it.
bool WriterMayBeRunning(long pid, const std::string& path) {
    if (pid == (long)getpid()) return g_openTemporaries.count(path) != 0;
    return kill((pid_t)pid, 0) == 0 || errno != ESRCH;
}

// Removes the temporaries of writes of target that their process left behind (it died).
void RemoveAbandonedTemporaries(const std::string& target) {
    const std::string folder = FolderOf(target), stem = NameOf(target) + ".tmp-glissara-";
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    const time_t now = time(nullptr);
    while (dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name.compare(0, stem.size(), stem) != 0) continue;
        // <pid>-<six letters or digits>, nothing else.
        size_t dash = name.find('-', stem.size());
        if (dash == std::string::npos || dash == stem.size() || dash - stem.size() > 9 ||
            name.size() != dash + 7 || name.find_first_not_of("0123456789", stem.size()) != dash ||
            name.find_first_not_of(kSuffixChars, dash + 1) != std::string::npos)
            continue;
        const long pid = std::stol(name.substr(stem.size(), dash - stem.size()));
        const std::string path = folder + "/" + name;
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) continue;
        if (now - st.st_mtime <= kAbandonedAfter || WriterMayBeRunning(pid, path)) continue;
        unlink(path.c_str());
    }
    closedir(dir);
}

// A temporary with a name of this process's, open for writing with the given mode.
int OpenNamedTemporary(const std::string& target, mode_t mode, std::string* name) {
    const std::string prefix = TemporaryPrefix(target, (long)getpid());
    for (int attempt = 0; attempt < 100; attempt++) {
        *name = prefix + Suffix();
        int fd = open(name->c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            fchmod(fd, mode);
            g_openTemporaries.insert(*name);
            return fd;
        }
        if (errno != EEXIST) break;
    }
    name->clear();
    return -1;
}

// Gives an unnamed temporary a name of this process's, for the rename. If the file system
// refuses to name it, its bytes are copied into a named one.
bool NameTemporary(plat::Replacement* r) {
    const std::string prefix = TemporaryPrefix(r->target, (long)getpid());
    const std::string proc = "/proc/self/fd/" + std::to_string(r->fd);
    for (int attempt = 0; attempt < 100; attempt++) {
        std::string name = prefix + Suffix();
        int linked = linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
#ifdef AT_EMPTY_PATH
        if (linked != 0 && errno != EEXIST) linked = linkat(r->fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH);
#endif
        if (linked == 0) {
            r->temporary = name;
            g_openTemporaries.insert(name);
            return true;
        }
        if (errno != EEXIST) break;
    }
    std::string name;
    int copy = OpenNamedTemporary(r->target, r->ownerOnly ? 0600 : ModeFor(r->target), &name);
    if (copy < 0) return false;
    bool copied = true;
    char buf[4096];
    for (off_t at = 0;;) {
        ssize_t n = pread(r->fd, buf, sizeof buf, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            copied = n == 0;
            break;
        }
        for (ssize_t done = 0; copied && done < n;) {
            ssize_t w = write(copy, buf + done, (size_t)(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) copied = false;
            done += w > 0 ? w : 0;
        }
        if (!copied) break;
        at += n;
    }
    if (copied && fsync(copy) != 0) copied = false;
    close(r->fd);
    r->fd = copy;
    r->unnamed = false;
    r->temporary = name;
    return copied;
}

}  // namespace

namespace plat {

bool BeginReplacement(const std::string& path, Replacement* r, bool ownerOnly) {
    *r = Replacement();
    r->ownerOnly = ownerOnly;
    r->target = FollowLinks(path);
    if (r->target.empty()) return false;
    RemoveAbandonedTemporaries(r->target);
    const mode_t mode = ownerOnly ? 0600 : ModeFor(r->target);
#if defined(O_TMPFILE) && !defined(__EMSCRIPTEN__)
    r->fd = open(FolderOf(r->target).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (r->fd >= 0) {
        fchmod(r->fd, mode);
        r->unnamed = true;
        return true;
    }
#endif
    r->fd = OpenNamedTemporary(r->target, mode, &r->temporary);
    return r->fd >= 0;
}

bool FinishReplacement(Replacement* r, bool keep) {
    if (keep) {
        // The old file's mode as it is now, in case it changed while the write was open.
        if (fchmod(r->fd, r->ownerOnly ? 0600 : ModeFor(r->target)) != 0) keep = false;
        if (keep && fsync(r->fd) != 0) keep = false;
        if (keep && r->unnamed && !NameTemporary(r)) keep = false;
    }
    if (close(r->fd) != 0) keep = false;
    r->fd = -1;
    if (!r->temporary.empty()) {
        if (!keep || rename(r->temporary.c_str(), r->target.c_str()) != 0) {
            unlink(r->temporary.c_str());
            keep = false;
        }
        g_openTemporaries.erase(r->temporary);
    }
    return keep && !r->temporary.empty();
}

}  // namespace plat
