// Data-file paths under the install path's "\data\" folder.
#include "files/data_path.h"

// Finds the end of the text GetDirPath wrote, appends folder and name there, and names a file that
// failed to write in a message box.
void BuildDataPath(WCHAR* out, const WCHAR* name) {
    GetDirPath(out);
    size_t n = 0;
    while (out[n] != 0) n++;
    const WCHAR* parts[2] = {u"\\data\\", name};
    for (const WCHAR* part : parts) {
        for (size_t i = 0; part[i] != 0; i++) {
            // Leaves room for the terminator: 259 characters at most.
            if (n + 1 >= 260) {
                out[0] = 0;
                return;
            }
            out[n++] = part[i];
        }
    }
    out[n] = 0;
}

void ReportFailedWrite(const WCHAR* path) { MessageBoxW(nullptr, path, u"Writing file : Fail", MB_OK); }
