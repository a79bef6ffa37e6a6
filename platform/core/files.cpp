// Files: whole-file reads and writes on host paths. A file opened to be replaced is written to a
// temporary file beside it that takes the old file's place only when it is closed after every
// write succeeded, so the old file survives a crash or a failed write intact (replacing.cpp). A
// file opened to be appended to (a log) is written in place, each write as it comes.
#include <cerrno>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "internal.h"

namespace {

struct OpenFile {
    int fd = -1;
    bool writing = false;
    bool appending = false;  // written in place, not through a replacement
    bool failed = false;
    plat::Replacement replacement;  // a write's temporary and the file it replaces
};

bool IsFile(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Opens a regular file for reading, or -1. The open does not block, so a FIFO, a device or a
// socket in a file's place is a file that cannot be opened, not a wait for a writer.
int OpenRegularFile(const std::string& path) {
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st;
    if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        close(fd);
        return -1;
    }
    return fd;
}

void MakeFolders(const std::string& folder) {
    for (size_t i = 1; i <= folder.size(); i++) {
        if (i == folder.size() || folder[i] == '/') mkdir(folder.substr(0, i).c_str(), 0755);
    }
}

// The data files the game writes: settings, high scores, the saved match, the computer's level.
// Only these have a user's copy; the rest (the lessons) are read from the shipped folder alone.
bool IsWrittenDataFile(const std::string& name) {
    for (const char* written : {"cl_gm.cgd", "cl_score.csd", "save.csd", "cl_lv.cgd", "online.seat"})
        if (name == written) return true;
    return false;
}

// The data files of the installed game, or of a game folder whose data/ cannot be written: for a
// file the game writes, the user's copy when there is one (always for a write), else the shipped
// copy. Any other path stays as it is.
std::string DataFilePath(const std::string& host, bool writing) {
    const size_t slash = host.find_last_of('/');
    if (slash == std::string::npos || !PlatformDataFolderReadOnly(host.substr(0, slash))) return host;
    if (!writing && !IsWrittenDataFile(host.substr(slash + 1))) return host;
    std::string user = PlatformUserDataFolder();
    if (user.empty()) return host;
    std::string mine = user + host.substr(slash);
    if (writing) {
        MakeFolders(mine.substr(0, mine.find_last_of('/')));
        return mine;
    }
    return IsFile(mine) ? mine : host;
}

}  // namespace

std::string PlatformUserDataFolder() {
    const char* xdg = getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/glissara/data";
    const char* home = getenv("HOME");
    if (home && home[0]) return std::string(home) + "/.local/share/glissara/data";
    return std::string();
}

// A file emptied and written in place: any path the player names (no data-file redirection). The
// open does not wait for a FIFO's reader; the writes that follow block as usual.
int OpenAppendedFile(const std::string& path) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd >= 0 && fcntl(fd, F_SETFL, O_APPEND) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

namespace {

HANDLE OpenFileFor(const WCHAR* path, DWORD access, DWORD disposition, bool ownerOnly) {
    if (!path || path[0] == 0) return INVALID_HANDLE_VALUE;
    if (access == FILE_APPEND_DATA) {
        if (disposition != CREATE_ALWAYS) return INVALID_HANDLE_VALUE;
        int fd = OpenAppendedFile(PlatformHostPath(path));
        if (fd < 0) return INVALID_HANDLE_VALUE;
        OpenFile* f = new OpenFile();
        f->fd = fd;
        f->writing = true;
        f->appending = true;
        return f;
    }
    std::string host = DataFilePath(PlatformHostPath(path), (access & GENERIC_WRITE) != 0);
    OpenFile* f = new OpenFile();
    if (access & GENERIC_WRITE) {
        if (disposition != CREATE_ALWAYS) {
            delete f;
            return INVALID_HANDLE_VALUE;
        }
        f->writing = true;
        if (plat::BeginReplacement(host, &f->replacement, ownerOnly)) f->fd = f->replacement.fd;
    } else {
        if (disposition != OPEN_EXISTING) {
            delete f;
            return INVALID_HANDLE_VALUE;
        }
        f->fd = OpenRegularFile(host);
    }
    if (f->fd < 0) {
        delete f;
        return INVALID_HANDLE_VALUE;
    }
    return f;
}

}  // namespace

HANDLE CreateFileW(const WCHAR* path, DWORD access, DWORD, void*, DWORD disposition, DWORD, HANDLE) {
    return OpenFileFor(path, access, disposition, false);
}

HANDLE PlatformCreatePrivateFile(const WCHAR* path) {
    return OpenFileFor(path, GENERIC_WRITE, CREATE_ALWAYS, true);
}

BOOL ReadFile(HANDLE file, void* buffer, DWORD count, DWORD* read, void*) {
    if (read) *read = 0;
    if (!file || file == INVALID_HANDLE_VALUE) return FALSE;
    OpenFile* f = static_cast<OpenFile*>(file);
    if (f->writing || (!buffer && count > 0)) return FALSE;
    DWORD done = 0;
    while (done < count) {
        ssize_t n = ::read(f->fd, static_cast<char*>(buffer) + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return FALSE;
        }
        if (n == 0) break;  // end of file: a short read, not an error
        done += (DWORD)n;
    }
    if (read) *read = done;
    return TRUE;
}

BOOL WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* written, void*) {
    if (written) *written = 0;
    if (!file || file == INVALID_HANDLE_VALUE) return FALSE;
    OpenFile* f = static_cast<OpenFile*>(file);
    if (!f->writing || f->failed || (!buffer && count > 0)) {
        if (f->writing) f->failed = true;
        return FALSE;
    }
    DWORD done = 0;
    while (done < count) {
        ssize_t n = ::write(f->fd, static_cast<const char*>(buffer) + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            f->failed = true;
            return FALSE;
        }
        done += (DWORD)n;
    }
    if (written) *written = done;
    return TRUE;
}

BOOL FlushFileBuffers(HANDLE file) {
    if (!file || file == INVALID_HANDLE_VALUE) return FALSE;
    OpenFile* f = static_cast<OpenFile*>(file);
    if (!f->writing) return FALSE;
    // A pipe or a terminal has nothing to make durable.
    if (fsync(f->fd) != 0 && errno != EINVAL && errno != EROFS && errno != ENOTSUP) {
        f->failed = true;
        return FALSE;
    }
    return TRUE;
}

BOOL CloseHandle(HANDLE handle) {
    if (!handle || handle == INVALID_HANDLE_VALUE) return FALSE;
    OpenFile* f = static_cast<OpenFile*>(handle);
    BOOL ok = TRUE;
    if (f->appending) {
        ok = close(f->fd) == 0 && !f->failed;
    } else if (f->writing) {
        if (!plat::FinishReplacement(&f->replacement, !f->failed)) {
            ok = FALSE;
        } else {
            // Make the rename itself durable.
            const std::string& target = f->replacement.target;
            std::string folder = target.substr(0, target.find_last_of('/') + 1);
            int dir = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (dir >= 0) {
                fsync(dir);
                close(dir);
            }
            if (plat::g_host->fileReplaced && !plat::g_host->fileReplaced(target)) ok = FALSE;
        }
    } else {
        close(f->fd);
    }
    delete f;
    return ok;
}
