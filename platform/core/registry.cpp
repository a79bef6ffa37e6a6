// The registry: the game's key "\SOFTWARE\Apps\GLISSARA" and its value "GAMEPATH", answered in
// this order by --gamepath, $GLISSARA_GAMEPATH, the user's registry file
// ($XDG_CONFIG_HOME/glissara/registry.ini, else ~/.config/glissara/registry.ini), and the game
// folder beside the program: "gamedata" in a build tree, "../share/glissara" when installed under
// a prefix, "../share/games/glissara" when packaged as /usr/games/glissara.
#include <cerrno>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include "internal.h"

struct PlatformKey {
    std::map<std::string, std::string> values;  // value name (upper case) -> UTF-8 string
};

static std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
    return s;
}

// "\SOFTWARE\Apps\GLISSARA" -> "SOFTWARE\APPS\GLISSARA"
static std::string NormalKey(std::string k) {
    for (char& c : k)
        if (c == '/') c = '\\';
    while (!k.empty() && k.front() == '\\') k.erase(k.begin());
    while (!k.empty() && k.back() == '\\') k.pop_back();
    return Upper(k);
}

static const char* kGameKey = "SOFTWARE\\APPS\\GLISSARA";

static std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r\n"), b = s.find_last_not_of(" \t\r\n");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// The per-user configuration folder convention: a relative $XDG_CONFIG_HOME is ignored, as a
// relative $XDG_DATA_HOME is for the data folder.
static std::string RegistryFilePath() {
    const char* xdg = getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/glissara/registry.ini";
    const char* home = getenv("HOME");
    if (home && home[0]) return std::string(home) + "/.config/glissara/registry.ini";
    return std::string();
}

typedef std::map<std::string, std::map<std::string, std::string>> RegistryKeys;

// A registry file holds a few short lines; anything bigger is not one.
static const size_t kRegistryFileLimit = 64 * 1024;

enum class RegistryFile { Absent, Read, Bad };

// The registry file's text: only a regular file, opened without blocking (a FIFO or a device in
// its place never stalls the start), and at most kRegistryFileLimit bytes.
static RegistryFile ReadRegistryText(std::string* text) {
    std::string path = RegistryFilePath();
    if (path.empty()) return RegistryFile::Absent;
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? RegistryFile::Absent : RegistryFile::Bad;
    struct stat st;
    RegistryFile result = RegistryFile::Read;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) result = RegistryFile::Bad;
    char buf[4096];
    while (result == RegistryFile::Read) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) result = RegistryFile::Bad;
        if (n <= 0) break;
        text->append(buf, (size_t)n);
        if (text->size() > kRegistryFileLimit) result = RegistryFile::Bad;
    }
    close(fd);
    return result;
}

// The registry file: [HKEY_LOCAL_MACHINE\KEY\PATH] sections of NAME=value lines; # comments. An
// empty value is no value.
static RegistryFile ReadRegistryFile(RegistryKeys* keys) {
    std::string text;
    RegistryFile state = ReadRegistryText(&text);
    if (state != RegistryFile::Read) return state;
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);  // a UTF-8 byte-order mark
    std::istringstream f(text);
    std::string line, section;
    while (std::getline(f, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        if (line.front() == '[' && line.back() == ']') {
            std::string k = NormalKey(line.substr(1, line.size() - 2));
            const std::string root = "HKEY_LOCAL_MACHINE\\";
            section = k.rfind(root, 0) == 0 ? k.substr(root.size()) : std::string();
            continue;
        }
        size_t eq = line.find('=');
        if (section.empty() || eq == std::string::npos) continue;
        std::string value = Trim(line.substr(eq + 1));
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        std::string name = Upper(Trim(line.substr(0, eq)));
        if (value.empty())
            (*keys)[section].erase(name);
        else
            (*keys)[section][name] = value;
    }
    return RegistryFile::Read;
}

static std::string ProgramFolder() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return std::string();
    buf[n] = 0;
    std::string p(buf);
    return p.substr(0, p.find_last_of('/'));
}

static bool IsFolder(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// What answers "GAMEPATH", in the order above; false when the registry file had to be read and
// is not a good one. The file is read only when neither the option nor the environment answers.
static bool GamePathAnswer(std::string* answer) {
    answer->clear();
    if (plat::g_options.gamePathSet) {
        *answer = plat::g_options.gamePath;
        return true;
    }
    const char* env = getenv("GLISSARA_GAMEPATH");
    if (env && env[0]) {
        *answer = env;
        return true;
    }
    RegistryKeys keys;
    if (ReadRegistryFile(&keys) == RegistryFile::Bad) return false;
    auto k = keys.find(kGameKey);
    if (k != keys.end()) {
        auto v = k->second.find("GAMEPATH");
        if (v != k->second.end()) {
            *answer = v->second;
            return true;
        }
    }
    std::string beside = ProgramFolder() + "/gamedata";
    if (IsFolder(beside)) {
        *answer = beside;
        return true;
    }
    *answer = PlatformInstalledGameFolder();
    return true;
}

std::string PlatformGamePathAnswer() {
    std::string answer;
    GamePathAnswer(&answer);
    return answer;
}

std::string PlatformGameFolderBeside(const std::string& programFolder) {
    size_t slash = programFolder.find_last_of('/');
    if (slash == std::string::npos) return std::string();
    std::string parent = programFolder.substr(0, slash);
    // Games on Debian live in <prefix>/games with their data in <prefix>/share/games.
    std::string shared = programFolder.substr(slash + 1) == "games" ? parent + "/share/games/glissara"
                                                                     : parent + "/share/glissara";
    return IsFolder(shared + "/picture") ? shared : std::string();
}

std::string PlatformInstalledGameFolder() {
    if (plat::g_host->installedGameFolder) return plat::g_host->installedGameFolder();
    return PlatformGameFolderBeside(ProgramFolder());
}

LONG RegOpenKeyExW(HKEY root, const WCHAR* subKey, DWORD, DWORD, HKEY* result) {
    if (!result) return ERROR_FILE_NOT_FOUND;
    *result = nullptr;
    if (root != HKEY_LOCAL_MACHINE || !subKey) return ERROR_FILE_NOT_FOUND;
    std::string name = NormalKey(PlatformToUtf8(subKey));
    PlatformKey* key = new PlatformKey();
    bool good = true;
    if (name == kGameKey) {
        // The game's key holds only "GAMEPATH".
        std::string answer;
        good = GamePathAnswer(&answer);
        if (!answer.empty()) key->values["GAMEPATH"] = answer;
    } else {
        RegistryKeys file;
        good = ReadRegistryFile(&file) != RegistryFile::Bad;
        auto k = file.find(name);
        if (k != file.end()) key->values = k->second;
    }
    if (!good || key->values.empty()) {
        // Nothing answers for this key (the game is not installed), or the registry file is bad.
        delete key;
        return ERROR_FILE_NOT_FOUND;
    }
    *result = key;
    return ERROR_SUCCESS;
}

LONG RegQueryValueExW(HKEY key, const WCHAR* name, DWORD*, DWORD* type, BYTE* data, DWORD* size) {
    if (!key || key == HKEY_LOCAL_MACHINE || !name) return ERROR_FILE_NOT_FOUND;
    auto it = key->values.find(Upper(PlatformToUtf8(name)));
    if (it == key->values.end()) return ERROR_FILE_NOT_FOUND;
    std::u16string wide = PlatformToUtf16(it->second);
    DWORD need = (DWORD)((wide.size() + 1) * sizeof(WCHAR));
    if (type) *type = REG_SZ;
    if (!size) return data ? ERROR_MORE_DATA : ERROR_SUCCESS;
    if (!data) {
        *size = need;
        return ERROR_SUCCESS;
    }
    if (*size < need) {
        *size = need;
        return ERROR_MORE_DATA;
    }
    for (size_t i = 0; i < wide.size(); i++) {
        data[i * 2] = (BYTE)(wide[i] & 0xFF);
        data[i * 2 + 1] = (BYTE)(wide[i] >> 8);
    }
    data[wide.size() * 2] = 0;
    data[wide.size() * 2 + 1] = 0;
    *size = need;
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY key) {
    if (!key || key == HKEY_LOCAL_MACHINE) return ERROR_FILE_NOT_FOUND;
    delete key;
    return ERROR_SUCCESS;
}

std::string PlatformRegistryFilePath() { return RegistryFilePath(); }
