// The game folder and its data folder: whether the answered folder is a game folder at all, where
// the data files are written (the game folder's data/, or the user's data folder when that cannot
// be written), and the lock that keeps one copy of the game on one data folder.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "internal.h"

namespace {

bool IsFolder(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool SameFolder(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && S_ISDIR(sa.st_mode) &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

int g_lock = -1;  // the data folder, locked for the rest of the run

}  // namespace

bool PlatformDataFolderReadOnly(const std::string& folder) {
    const std::string installed = PlatformInstalledGameFolder();
    if (!installed.empty() && folder == installed + "/data") return true;
    if (access(folder.c_str(), W_OK | X_OK) == 0) return false;
    const std::string game = PlatformGamePathAnswer();
    return !game.empty() && SameFolder(folder, game + "/data");
}

std::string PlatformDataFolder() {
    std::string game = PlatformGamePathAnswer();
    while (game.size() > 1 && game.back() == '/') game.pop_back();
    if (game.empty()) return std::string();
    const std::string data = game + "/data";
    if (!PlatformDataFolderReadOnly(data)) return data;
    const std::string user = PlatformUserDataFolder();
    return user.empty() ? data : user;
}

std::string PlatformGameFolderProblem() {
    const std::string game = PlatformGamePathAnswer();
    // No answer at all is the game's own "OpenError"; a folder with its pictures is a game folder
    // (a file missing from it is the game's "Open file : Fail" for that file).
    if (game.empty() || IsFolder(game + "/picture")) return std::string();
    const std::string what =
        !IsFolder(game) ? "does not exist" : "is not a game folder (it has no picture/ folder)";
    const std::string registry = PlatformRegistryFilePath();
    // Short lines: a message box is as wide as its longest line.
    return "The game folder " + game + " " + what +
           ".\nChoose the game folder with the option --gamepath DIR,\nthe environment variable "
           "GLISSARA_GAMEPATH,\n"
           "or the value GAMEPATH in the registry file\n" +
           (registry.empty() ? std::string("registry.ini") : registry) + ".";
}

bool PlatformLockDataFolder(const std::string& folder) {
    if (folder.empty() || g_lock >= 0) return true;
    // The user's data folder may not exist yet: the first write would make it.
    if (folder == PlatformUserDataFolder())
        for (size_t i = 1; i <= folder.size(); i++)
            if (i == folder.size() || folder[i] == '/') mkdir(folder.substr(0, i).c_str(), 0755);
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return true;  // no data folder: start-up will say what is missing
    // The lock is the folder's, whatever path names it, and ends with the process.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        close(fd);
        return !held;
    }
    g_lock = fd;
    return true;
}
