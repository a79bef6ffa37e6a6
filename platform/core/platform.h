// The handheld services the game and its library call: windows and messages, files, registry,
// heaps, clock, direct display, waveform output and the shell, re-created over the host.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- Basic types -------------------------------------------------------------------------------
// Wide strings are 16-bit UTF-16, as on the handheld.
typedef char16_t WCHAR;
typedef int32_t BOOL;
typedef uint32_t UINT;
typedef uint32_t DWORD;
typedef uint16_t WORD;
typedef uint8_t BYTE;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef int32_t LONG;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

struct PlatformWindow;
struct PlatformInstance;
struct PlatformHeap;
struct PlatformKey;
struct PlatformWaveOut;
typedef PlatformWindow* HWND;
typedef PlatformInstance* HINSTANCE;
typedef void* HANDLE;
typedef HANDLE HICON;
typedef HANDLE HBRUSH;
typedef HANDLE HCURSOR;
typedef HANDLE HMENU;
typedef HANDLE HGDIOBJ;
typedef PlatformKey* HKEY;
typedef PlatformWaveOut* HWAVEOUT;
typedef LRESULT (*WNDPROC)(HWND, UINT, WPARAM, LPARAM);

#define INVALID_HANDLE_VALUE ((HANDLE)(intptr_t)-1)

// ---- Window messages ---------------------------------------------------------------------------
enum : UINT {
    WM_NULL = 0x0000,
    WM_CREATE = 0x0001,
    WM_DESTROY = 0x0002,
    WM_QUIT = 0x0012,
    WM_KEYDOWN = 0x0100,
    WM_KEYUP = 0x0101,
    WM_CHAR = 0x0102,
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    MM_WOM_DONE = 0x03BD,  // 957: a waveform buffer has finished playing
};

enum : UINT { PM_NOREMOVE = 0, PM_REMOVE = 1 };
enum : int { SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOW = 5 };
enum : DWORD { WS_VISIBLE = 0x10000000 };
#define CW_USEDEFAULT ((int)0x80000000)
enum : int { BLACK_BRUSH = 4 };

struct POINT {
    LONG x, y;
};

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;  // clock milliseconds at which the message entered the queue
    POINT pt;
};

struct WNDCLASSW {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    const WCHAR* lpszMenuName;
    const WCHAR* lpszClassName;
};

// Virtual-key codes the game and its library know.
enum : UINT {
    VK_RETURN = 0x0D,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_APP1 = 0xC3,
    VK_APP2 = 0xC4,
    VK_APP3 = 0xC5,
};

// ---- Windows and messages ----------------------------------------------------------------------
UINT RegisterClassW(const WNDCLASSW* wc);
HWND CreateWindowExW(DWORD exStyle, const WCHAR* className, const WCHAR* title, DWORD style, int x, int y,
                     int w, int h, HWND parent, HMENU menu, HINSTANCE instance, void* param);
BOOL ShowWindow(HWND hwnd, int cmd);
BOOL UpdateWindow(HWND hwnd);
BOOL MoveWindow(HWND hwnd, int x, int y, int w, int h, BOOL repaint);
BOOL DestroyWindow(HWND hwnd);
BOOL PeekMessageW(MSG* msg, HWND hwnd, UINT first, UINT last, UINT remove);
BOOL GetMessageW(MSG* msg, HWND hwnd, UINT first, UINT last);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessageW(const MSG* msg);
LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
HICON LoadIconW(HINSTANCE instance, const WCHAR* name);
HGDIOBJ GetStockObject(int object);

enum : UINT { MB_OK = 0 };
enum : int { IDOK = 1 };
int MessageBoxW(HWND owner, const WCHAR* text, const WCHAR* caption, UINT type);

// ---- Files -------------------------------------------------------------------------------------
enum : DWORD {
    GENERIC_READ = 0x80000000u,
    GENERIC_WRITE = 0x40000000u,
    FILE_APPEND_DATA = 0x0004,
    FILE_SHARE_READ = 1,
    FILE_SHARE_WRITE = 2,
    CREATE_ALWAYS = 2,
    OPEN_EXISTING = 3,
    FILE_ATTRIBUTE_ARCHIVE = 0x20,
    FILE_ATTRIBUTE_NORMAL = 0x80,
};
// Paths use backslashes; they are mapped to the host's separators. A handle opened with
// CREATE_ALWAYS writes to a temporary file beside the target, which replaces the target only
// when the handle is closed after every write succeeded. A handle opened with FILE_APPEND_DATA
// alone (and CREATE_ALWAYS) writes straight to the file, emptied when it is opened, each write
// added at its end as it is made, so a crash leaves everything written before it.
HANDLE CreateFileW(const WCHAR* path, DWORD access, DWORD share, void* security, DWORD disposition,
                   DWORD attributes, HANDLE templateFile);
BOOL ReadFile(HANDLE file, void* buffer, DWORD count, DWORD* read, void* overlapped);
BOOL WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* written, void* overlapped);
// What was written to the file so far reaches the disk.
BOOL FlushFileBuffers(HANDLE file);
BOOL CloseHandle(HANDLE handle);
// A write as CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, ...) makes it, replacing
// the file when closed, but readable and writable by its owner alone whatever the old file's mode:
// for a secret such as an online seat's token.
HANDLE PlatformCreatePrivateFile(const WCHAR* path);

// ---- Registry ----------------------------------------------------------------------------------
#define HKEY_LOCAL_MACHINE ((HKEY)(uintptr_t)0x80000002u)
enum : LONG { ERROR_SUCCESS = 0, ERROR_FILE_NOT_FOUND = 2, ERROR_MORE_DATA = 234 };
enum : DWORD { KEY_ALL_ACCESS = 0xF003F, REG_SZ = 1 };
LONG RegOpenKeyExW(HKEY root, const WCHAR* subKey, DWORD options, DWORD access, HKEY* result);
// data receives the UTF-16 string with its terminator; *size is the buffer size in bytes.
LONG RegQueryValueExW(HKEY key, const WCHAR* name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size);
LONG RegCloseKey(HKEY key);

// ---- Memory ------------------------------------------------------------------------------------
// A private heap never hands out more than its maximum (0: no fixed maximum). No heap and no
// committed block passes 64 MiB: a heap asked for more is not created, a block not given.
HANDLE HeapCreate(DWORD options, size_t initialSize, size_t maximumSize);
void* HeapAlloc(HANDLE heap, DWORD flags, size_t bytes);
BOOL HeapFree(HANDLE heap, DWORD flags, void* block);
BOOL HeapDestroy(HANDLE heap);
enum : DWORD { MEM_COMMIT = 0x1000, MEM_RESERVE = 0x2000, MEM_RELEASE = 0x8000, PAGE_READWRITE = 4 };
void* VirtualAlloc(void* address, size_t bytes, DWORD type, DWORD protect);
BOOL VirtualFree(void* address, size_t bytes, DWORD type);

// ---- Clock and date ----------------------------------------------------------------------------
union LARGE_INTEGER {
    int64_t QuadPart;
};
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
BOOL QueryPerformanceCounter(LARGE_INTEGER* counter);
struct SYSTEMTIME {
    WORD wYear, wMonth, wDayOfWeek, wDay, wHour, wMinute, wSecond, wMilliseconds;
};
void GetLocalTime(SYSTEMTIME* time);

// ---- Runtime -----------------------------------------------------------------------------------
// Wide formatting with the conversions the game uses: %d, %f with width and precision (e.g.
// "%2.2f"), %s (wide string), %c and %%. Always terminates; returns the characters written.
int swprintf16(WCHAR* buffer, size_t count, const WCHAR* format, ...);

// Random numbers: the desktop C library's rand() and srand() on a state of the caller's, so that
// every host (the browser's C library has another generator) draws the same values from the same
// seed. A state never seeded draws as one seeded with 1; seed 0 seeds as 1. Values 0 to RANDOM_MAX.
struct RandomState {
    uint32_t words[31];  // the last 31 values of the additive sequence
    int32_t next;        // the word the next draw replaces
    BOOL seeded;
};
enum : int { RANDOM_MAX = 0x7FFFFFFF };
void RandomSeed(RandomState* state, UINT seed);
int RandomNext(RandomState* state);

// The value of a variable of the host's environment, or null. The library's run switches are read
// through it, never from the C library, so that a host without an environment can answer too.
const char* PlatformEnvironmentValue(const char* name);

// ---- Direct display ----------------------------------------------------------------------------
struct GXDisplayProperties {
    DWORD cxWidth;
    DWORD cyHeight;
    long cbxPitch;  // bytes between horizontally adjacent pixels
    long cbyPitch;  // bytes between vertically adjacent pixels
    long cBPP;
    DWORD ffFormat;
};
enum : DWORD { kfLandscape = 0x8, kfPalette = 0x10, kfDirect = 0x20, kfDirect555 = 0x40, kfDirect565 = 0x80 };
enum : DWORD { GX_FULLSCREEN = 1 };
int GXOpenDisplay(HWND hwnd, DWORD flags);
GXDisplayProperties GXGetDisplayProperties();
void* GXBeginDraw();
int GXEndDraw();
int GXCloseDisplay();

struct GXKeyList {
    short vkUp, vkDown, vkLeft, vkRight, vkA, vkB, vkC, vkStart;
};
enum : int { GX_NORMALKEYS = 1 };
int GXOpenInput();
GXKeyList GXGetDefaultKeys(int options);
int GXCloseInput();

// ---- Shell -------------------------------------------------------------------------------------
enum : DWORD { SHFS_HIDETASKBAR = 2, SHFS_HIDESIPBUTTON = 8 };
BOOL SHFullScreen(HWND hwnd, DWORD state);
enum : UINT { SPI_SETSIPINFO = 224, SPI_GETSIPINFO = 225 };
enum : DWORD { SIPF_ON = 1 };
struct SIPINFO {
    DWORD cbSize;
    DWORD fdwFlags;
    int32_t rcVisibleDesktop[4];
    int32_t rcSipRect[4];
    DWORD dwImDataSize;
    DWORD pvImData;  // the handheld's 32-bit pointer; unused here
};
static_assert(sizeof(SIPINFO) == 48, "the input-panel record is 48 bytes");
BOOL SipInfo(UINT action, UINT param, void* info, UINT winIni);

// ---- Waveform output ---------------------------------------------------------------------------
struct WAVEFORMATEX {
    WORD wFormatTag, nChannels;
    DWORD nSamplesPerSec, nAvgBytesPerSec;
    WORD nBlockAlign, wBitsPerSample, cbSize;
};
struct WAVEHDR {
    char* lpData;
    DWORD dwBufferLength;
    DWORD dwBytesRecorded;
    uintptr_t dwUser;
    DWORD dwFlags;
    DWORD dwLoops;
    WAVEHDR* lpNext;
    uintptr_t reserved;
};
enum : DWORD { WAVE_FORMAT_PCM = 1, WAVE_MAPPER = 0xFFFFFFFFu, CALLBACK_WINDOW = 0x10000 };
enum : DWORD { WHDR_DONE = 1, WHDR_PREPARED = 2, WHDR_INQUEUE = 0x10 };
enum : UINT { MMSYSERR_NOERROR = 0, MMSYSERR_ERROR = 1, MMSYSERR_INVALPARAM = 11, WAVERR_UNPREPARED = 34 };
typedef UINT MMRESULT;
MMRESULT waveOutOpen(HWAVEOUT* out, UINT device, const WAVEFORMATEX* format, uintptr_t callback,
                     uintptr_t instance, DWORD flags);
MMRESULT waveOutPrepareHeader(HWAVEOUT out, WAVEHDR* header, UINT size);
MMRESULT waveOutWrite(HWAVEOUT out, WAVEHDR* header, UINT size);

// The platform's sound-file player: a RIFF WAV file played asynchronously; a null path stops it.
enum : UINT { SND_SYNC = 0, SND_ASYNC = 1, SND_NODEFAULT = 2 };
BOOL sndPlaySoundW(const WCHAR* path, UINT flags);

// ---- Threads -----------------------------------------------------------------------------------
// How many threads a program may spread a search over, its own included: GLISSARA_THREADS when
// it holds a whole number from 1 to 64, else the machine's processors (at most 64); always 1 on
// a host whose program has a single thread (the browser page).
enum : int { PLATFORM_MAX_THREADS = 64 };
int PlatformWorkerThreads();
// The same choice from a value of GLISSARA_THREADS (null: not set) and a processor count.
int PlatformThreadsFor(const char* setting, unsigned processors);

// ---- Network -----------------------------------------------------------------------------------
// A WebSocket connection to a relay, for online play: text messages both ways, queued; the
// connection is made and every message carried off the game's thread, and the game polls it.
// URLs are ws://HOST[:PORT]/PATH[?QUERY] or, over TLS, wss://...; the desktop and headless hosts
// verify a wss:// server's certificate against the system's trust store and the host's name.
enum : int { NET_CONNECTING = 0, NET_OPEN = 1, NET_CLOSED = 2 };
enum : size_t { NET_MAX_MESSAGE = 65536 };
typedef int NETCONN;  // 0: none
// Starts a connection; 0 when the URL is not one this host can reach (error says why).
NETCONN PlatformNetOpen(const char* url, char* error, size_t errorSize);
// NET_CONNECTING, NET_OPEN or NET_CLOSED; when closed, why (may be empty).
int PlatformNetState(NETCONN connection, char* why, size_t whySize);
// Queues a message to send; 0 when the connection is closed or the message is too long.
int PlatformNetSend(NETCONN connection, const char* text, size_t length);
// The next message received: 1 (its text, cut at capacity, in out and its length), 0 none yet.
int PlatformNetReceive(NETCONN connection, char* out, size_t capacity, size_t* length);
// Closes the connection and forgets it: messages still queued get up to a second to leave.
void PlatformNetClose(NETCONN connection);
// Bytes from the system's cryptographic generator, for room codes and seat tokens; 0 when it has
// none.
int PlatformSecureRandom(void* out, size_t count);
// Milliseconds of real time since some fixed moment, for the network's waits: not the game's
// clock, which a headless run may move on faster than time.
int64_t PlatformRealMilliseconds();

// Tells the player how online play stands ("waiting for the other player"), outside the game's
// screen, which stays the handheld's: a line on standard output, and the host's own place for it.
void PlatformShowStatus(const char* text);

// ---- Process start -----------------------------------------------------------------------------
// The game's entry function, called by the platform's start-up code. The command line holds the
// arguments the platform does not take for itself, separated by spaces; one that holds a space,
// a tab, a double quote or a backslash, or is empty, is written in double quotes, inside which a
// backslash stands before each double quote and backslash of the argument.
extern "C" int WinMain(HINSTANCE instance, HINSTANCE previous, WCHAR* commandLine, int showCommand);
