// Real windows, on an X server of its own (Xvfb): the game's window shows exactly the title the
// game drew, scaled by two, and an idle title is not drawn again frame after frame; fingers on a
// touch screen are the stylus, mapped through the letterbox as the mouse is.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "test_support.h"

namespace fs = std::filesystem;

namespace {

bool OnPath(const std::string& program) {
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

pid_t Spawn(const std::vector<std::string>& argv, const std::string& errFile) {
    return test::StartProgram(argv, "", errFile);
}

// An XWD image of the root window, as 0xRRGGBB pixels.
struct RootImage {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

uint32_t Big32(const unsigned char* p) { return (uint32_t)p[0] << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

bool ReadXwd(const std::string& path, RootImage* image, std::string* why) {
    std::ifstream f(path, std::ios::binary);
    std::vector<unsigned char> d((std::istreambuf_iterator<char>(f)), {});
    if (d.size() < 100) return *why = "no image", false;
    const uint32_t headerSize = Big32(&d[0]), pixelBits = Big32(&d[44]), bytesPerLine = Big32(&d[48]);
    const uint32_t byteOrder = Big32(&d[28]), colours = Big32(&d[76]);
    image->width = (int)Big32(&d[16]);
    image->height = (int)Big32(&d[20]);
    const uint32_t rMask = Big32(&d[56]), gMask = Big32(&d[60]), bMask = Big32(&d[64]);
    if ((pixelBits != 32 && pixelBits != 24) || rMask != 0xFF0000 || gMask != 0xFF00 || bMask != 0xFF)
        return *why = "not a 24-bit true-colour image (" + std::to_string(pixelBits) + " bits a pixel)", false;
    const size_t pixelBytes = pixelBits / 8;
    const size_t start = headerSize + (size_t)colours * 12;
    if (d.size() < start + (size_t)bytesPerLine * image->height) return *why = "short image", false;
    image->pixels.resize((size_t)image->width * image->height);
    for (int y = 0; y < image->height; y++)
        for (int x = 0; x < image->width; x++) {
            const unsigned char* p = &d[start + (size_t)y * bytesPerLine + (size_t)x * pixelBytes];
            uint32_t v = byteOrder == 0 ? (uint32_t)p[0] | p[1] << 8 | p[2] << 16
                                        : pixelBytes == 4 ? Big32(p) : (uint32_t)p[0] << 16 | p[1] << 8 | p[2];
            image->pixels[(size_t)y * image->width + x] = v & 0xFFFFFF;
        }
    return true;
}

// The 5-6-5 colour a 24-bit one was expanded from.
uint32_t To565(uint32_t r, uint32_t g, uint32_t b) { return (r >> 3) << 11 | (g >> 2) << 5 | b >> 3; }

// An X server of its own for one test, and the environment of the programs it starts.
struct XServer {
    pid_t pid = -1;
    std::string display;
    bool Start() {
        // Xvfb picks a free display itself and writes its number to the pipe.
        int fds[2];
        if (pipe(fds) != 0) return false;
        const std::string fd = std::to_string(fds[1]);
        pid = test::StartProgram({"Xvfb", "-displayfd", fd, "-screen", "0", "1024x1024x24", "-nolisten", "tcp"},
                                 "", "");
        close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c;
        while (poll(&p, 1, 10000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) return false;
        display = ":" + number;
        setenv("DISPLAY", display.c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The desktop's own libraries (D-Bus through SDL) keep allocations to the process end.
        const char* asan = getenv("ASAN_OPTIONS");
        setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str(), 1);
        return true;
    }
    ~XServer() {
        if (pid > 0) test::EndProgram(pid, SIGTERM);
    }
};

const char* kNeedX = "the window tests need Xvfb and xwd (Debian: xvfb, x11-apps, x11-utils; scripts/deps.sh installs them)";

}  // namespace

TEST(WindowSession, ShowsTheTitleScaledAndDrawsAnIdleScreenOnlyOnce) {
    ASSERT_TRUE(OnPath("Xvfb") && OnPath("xwd")) << kNeedX;
    test::ScratchDir dir;
    fs::copy(GLISSARA_GAMEDIR, dir.path / "game", fs::copy_options::recursive);
    XServer x;
    ASSERT_TRUE(x.Start()) << "Xvfb did not start on " << x.display;
    const std::string display = x.display;
    setenv("GLISSARA_PRESENT_STATS", "1", 1);

    // Real time: the title is up by 4.8 s; the window is read from the server just after the game's
    // own screenshot of 6000 ms, which shows what it drew, is written (a loaded machine may be late
    // to start the game; the title stands still from then on).
    const std::string shot = (dir.path / "game-6000.png").string(), err = (dir.path / "err.txt").string();
    pid_t game = Spawn({std::string(GLISSARA_BINARY_DIR) + "/Glissara", "--gamepath", (dir.path / "game").string(),
                        "--scale", "2", "--exit-after", "7500", "--screenshot", "6000:" + shot},
                       err);
    test::ProgramGuard guard{game};
    for (int i = 0; i < 400 && !(fs::exists(shot) && fs::file_size(shot) > 0) && test::ProgramRunning(game); i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::string xwd = (dir.path / "root.xwd").string();
    const int captured = std::system(("xwd -root -silent -display " + display + " -out " + xwd).c_str());
    int status = -1;
    status = test::WaitProgram(game);
    std::ifstream errIn(err);
    const std::string errText((std::istreambuf_iterator<char>(errIn)), {});
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << errText;
    ASSERT_EQ(captured, 0);

    RootImage root;
    std::string why;
    ASSERT_TRUE(ReadXwd(xwd, &root, &why)) << why;
    std::ifstream pngIn(shot, std::ios::binary);
    std::vector<unsigned char> png((std::istreambuf_iterator<char>(pngIn)), {});
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    ASSERT_TRUE(test::DecodePng(png, &w, &h, &rgb));
    ASSERT_EQ(w, 240);
    ASSERT_EQ(h, 320);
    // With no window manager the 480 x 640 window sits in the middle of the screen.
    const int left = (root.width - 480) / 2, top = (root.height - 640) / 2;
    int wrong = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < 640; y++)
        for (int x = 0; x < 480; x++) {
            const unsigned char* p = &rgb[((size_t)(y / 2) * 240 + x / 2) * 3];
            const uint32_t shown = root.pixels[(size_t)(top + y) * root.width + left + x];
            if (To565(shown >> 16, (shown >> 8) & 0xFF, shown & 0xFF) != To565(p[0], p[1], p[2]) && wrong++ == 0)
                firstX = x, firstY = y;
        }
    EXPECT_EQ(wrong, 0) << "window pixels unlike the game's screen, the first at " << firstX << "," << firstY;

    // The idle title is presented every tick (about 20 a second) but drawn once.
    unsigned long long presented = 0, drawn = 0;
    const size_t at = errText.find("window frames: ");
    ASSERT_NE(at, std::string::npos) << errText;
    ASSERT_EQ(std::sscanf(errText.c_str() + at, "window frames: %llu presented, %llu drawn", &presented, &drawn), 2);
    EXPECT_GE(drawn, 1u);
    EXPECT_GE(presented - drawn, 40u) << presented << " presented, " << drawn << " drawn";
}

TEST(WindowSession, FingersAreTheStylusThroughTheLetterbox) {
    ASSERT_TRUE(OnPath("Xvfb")) << kNeedX;
    XServer x;
    ASSERT_TRUE(x.Start()) << "Xvfb did not start on " << x.display;
    // The probe widens its window to 720 x 640: the screen is drawn at scale 2 from x = 120.
    test::RunResult run = test::RunProgram(std::string(GLISSARA_BINARY_DIR) + "/tests/probe_touch", {"--scale", "2"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out,
              "# first finger down, a second finger, both move, the first lifts\n"
              "down 100 200\n"
              "move 50 60\n"
              "up 50 60\n"
              "# the second finger, still down, is not taken up; a finger in the border is no touch\n"
              "# the mouse that a touch screen imitates is ignored\n"
              "# the screen's last pixel, a quick tap held for the shortest touch\n"
              "down 239 319\n"
              "up 239 319\n");
}

TEST(WindowSession, ThreeScreenshotsInOneSecondKeepThreeFilesAndTheTitleSaysSo) {
    ASSERT_TRUE(OnPath("Xvfb")) << kNeedX;
    test::ScratchDir dir;
    fs::create_directories(dir.path / "Pictures");
    XServer x;
    ASSERT_TRUE(x.Start()) << "Xvfb did not start on " << x.display;
    const char* home = getenv("HOME");
    const std::string savedHome = home ? home : "";
    setenv("HOME", dir.path.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir.path / "config").c_str(), 1);
    test::RunResult run =
        test::RunProgram(std::string(GLISSARA_BINARY_DIR) + "/tests/probe_touch", {"--scale", "2", "screenshots"});
    setenv("HOME", savedHome.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path / "Pictures")) {
        names.push_back(e.path().filename().string());
        EXPECT_GT(fs::file_size(e.path()), 100u) << names.back();
    }
    EXPECT_EQ(names.size(), 3u) << run.err;
    // Each press says so in the title for a moment; then the title is the window's own again.
    const size_t first = run.out.find("title TOUCH - screenshot saved: glissara-");
    EXPECT_NE(first, std::string::npos) << run.out;
    EXPECT_NE(run.out.find("title TOUCH\n", first), std::string::npos) << run.out;
}

namespace {

struct Geometry {
    int w = 0, h = 0, x = 0, y = 0;
};

// The geometry of the top-level window named name, from xwininfo's tree of the root.
bool FindWindow(const std::string& tree, const std::string& name, Geometry* g) {
    const size_t at = tree.find("\"" + name + "\":");
    if (at == std::string::npos) return false;
    const size_t geometry = tree.find(")  ", at);
    return geometry != std::string::npos &&
           std::sscanf(tree.c_str() + geometry + 3, "%dx%d+%d+%d", &g->w, &g->h, &g->x, &g->y) == 4;
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// The geometry of the window named name once the server shows it (its map state viewable); false
// while there is none or it is not shown yet.
bool ViewableWindow(const std::string& display, const std::string& name, const std::string& scratch, Geometry* g) {
    std::system(("xwininfo -name '" + name + "' -display " + display + " > " + scratch + " 2>/dev/null").c_str());
    std::ifstream in(scratch);
    const std::string info((std::istreambuf_iterator<char>(in)), {});
    auto number = [&](const char* label, int* out) {
        const size_t at = info.find(label);
        return at != std::string::npos && std::sscanf(info.c_str() + at + std::strlen(label), "%d", out) == 1;
    };
    return info.find("Map State: IsViewable") != std::string::npos && number("Absolute upper-left X:", &g->x) &&
           number("Absolute upper-left Y:", &g->y) && number("Width:", &g->w) && number("Height:", &g->h);
}

}  // namespace

TEST(WindowSession, TheSoundDeviceBoxIsCentredOverTheWindow) {
    ASSERT_TRUE(OnPath("Xvfb") && OnPath("xwininfo")) << kNeedX;
    test::ScratchDir dir;
    fs::copy(GLISSARA_GAMEDIR, dir.path / "game", fs::copy_options::recursive);
    XServer x;
    ASSERT_TRUE(x.Start()) << "Xvfb did not start on " << x.display;
    // No audio driver of that name: the sound output fails after the logo and shows its box.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    pid_t game = Spawn({std::string(GLISSARA_BINARY_DIR) + "/Glissara", "--gamepath", (dir.path / "game").string(),
                        "--scale", "2"},
                       (dir.path / "err.txt").string());
    test::ProgramGuard guard{game};
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The box is created, named and moved before it is shown: measured only once it is shown, so
    // that a look between its creation and its move (a loaded machine) is never taken for it.
    const std::string infoFile = (dir.path / "info.txt").string();
    Geometry box, window;
    bool shown = false;
    for (int i = 0; i < 1000 && !(shown = ViewableWindow(x.display, "Error", infoFile, &box)); i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const bool windowShown = ViewableWindow(x.display, "GLISSARA", infoFile, &window);
    test::EndProgram(game, SIGKILL);  // the box waits for its OK
    ASSERT_TRUE(shown) << "no \"Check your sound device!!\" box";
    ASSERT_TRUE(windowShown);
    ASSERT_EQ(window.w, 480);
    ASSERT_EQ(window.h, 640);
    // Centred across the window, a third of the way down, and wholly over it.
    EXPECT_NEAR(box.x + box.w / 2.0, window.x + window.w / 2.0, 1.0);
    EXPECT_NEAR(box.y, window.y + (window.h - box.h) / 3.0, 1.0);
    EXPECT_GE(box.x, window.x);
    EXPECT_LE(box.x + box.w, window.x + window.w);
    EXPECT_GE(box.y, window.y);
    EXPECT_LE(box.y + box.h, window.y + window.h);
}

TEST(WindowSession, TheWindowAsksNotToBeMadeSmallerThanTheScreen) {
    ASSERT_TRUE(OnPath("Xvfb") && OnPath("xwininfo") && OnPath("xprop")) << kNeedX;
    test::ScratchDir dir;
    fs::copy(GLISSARA_GAMEDIR, dir.path / "game", fs::copy_options::recursive);
    XServer x;
    ASSERT_TRUE(x.Start()) << "Xvfb did not start on " << x.display;
    pid_t game = Spawn({std::string(GLISSARA_BINARY_DIR) + "/Glissara", "--gamepath", (dir.path / "game").string(),
                        "--exit-after", "10000"},
                       (dir.path / "err.txt").string());
    test::ProgramGuard guard{game};
    const std::string out = (dir.path / "out.txt").string();
    std::string hints;
    // A loaded machine may take seconds to show the window: looked for as long as the game runs.
    for (int i = 0; i < 200 && hints.find("minimum size") == std::string::npos && test::ProgramRunning(game); i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // The window manager reads the smallest size from the window's normal hints.
        std::system(("id=$(xwininfo -root -tree -display " + x.display +
                     " | awk '/\"GLISSARA\"/ {print $1}'); [ -n \"$id\" ] && xprop -display " + x.display +
                     " -id $id WM_NORMAL_HINTS > " + out + " 2>/dev/null")
                        .c_str());
        std::ifstream in(out);
        hints.assign((std::istreambuf_iterator<char>(in)), {});
    }
    int status = -1;
    status = test::WaitProgram(game);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_NE(hints.find("program specified minimum size: 240 by 320"), std::string::npos) << hints;
}

#ifdef GLISSARA_RELAY_BINARY
// The online status in the title reads the same in WM_NAME (which a window manager without UTF-8
// titles reads as Latin-1) and in _NET_WM_NAME.
TEST(WindowSession, TheOnlineStatusInTheTitleReadsRightInAnyWindowManager) {
    ASSERT_TRUE(OnPath("Xvfb") && OnPath("xwininfo") && OnPath("xprop")) << kNeedX;
    test::ScratchDir dir;
    fs::copy(GLISSARA_GAMEDIR, dir.path / "game", fs::copy_options::recursive);
    XServer x;
    ASSERT_TRUE(x.Start()) << "Xvfb did not start on " << x.display;
    const std::string relayOut = (dir.path / "relay.txt").string();
    pid_t relay = test::StartProgram({GLISSARA_RELAY_BINARY, "--port", "0", "--bind", "127.0.0.1"}, relayOut, "");
    test::ProgramGuard relayGuard{relay};
    std::string port;
    for (int i = 0; i < 500 && port.empty(); i++) {
        const std::string said = ReadText(relayOut);
        const size_t at = said.find("127.0.0.1:"), end = said.find('\n', at);
        if (at != std::string::npos && end != std::string::npos) port = said.substr(at + 10, end - at - 10);
        if (port.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_FALSE(port.empty()) << ReadText(relayOut);
    pid_t game = Spawn({std::string(GLISSARA_BINARY_DIR) + "/Glissara", "--gamepath", (dir.path / "game").string(),
                        "--online", "--relay", "ws://127.0.0.1:" + port + "/ws"},
                       (dir.path / "err.txt").string());
    test::ProgramGuard guard{game};
    const std::string out = (dir.path / "out.txt").string();
    std::string names;
    // The room's code is in the title once the relay has made the room; looked for as long as the
    // game runs (its box then waits for OK).
    for (int i = 0; i < 300 && names.find("Room ") == std::string::npos && test::ProgramRunning(game); i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::system(("id=$(xwininfo -root -tree -display " + x.display +
                     " | awk '/\"GLISSARA/ {print $1; exit}'); [ -n \"$id\" ] && xprop -display " + x.display +
                     " -id $id WM_NAME _NET_WM_NAME > " + out + " 2>/dev/null")
                        .c_str());
        names = ReadText(out);
    }
    test::EndProgram(game, SIGKILL);
    const size_t room = names.find("Room ");
    ASSERT_NE(room, std::string::npos) << names;
    const std::string code = names.substr(room + 5, 11);
    const std::string title =
        "GLISSARA - Room " + code + ": give this code to your friend (Glissara --join " + code + "). You play Red.";
    EXPECT_NE(names.find("WM_NAME(STRING) = \"" + title + "\""), std::string::npos) << names;
    EXPECT_NE(names.find("_NET_WM_NAME(UTF8_STRING) = \"" + title + "\""), std::string::npos) << names;
}
#endif

TEST(WindowSession, AScaleTooLargeForTheDisplayOpensTheLargestThatFits) {
    ASSERT_TRUE(OnPath("Xvfb") && OnPath("xwininfo")) << kNeedX;
    test::ScratchDir dir;
    fs::copy(GLISSARA_GAMEDIR, dir.path / "game", fs::copy_options::recursive);
    XServer x;
    ASSERT_TRUE(x.Start()) << "Xvfb did not start on " << x.display;
    // Scale 5 is 1200 x 1600; the 1024 x 1024 screen holds scale 3 with room for a frame.
    const std::string err = (dir.path / "err.txt").string();
    pid_t game = Spawn({std::string(GLISSARA_BINARY_DIR) + "/Glissara", "--gamepath", (dir.path / "game").string(),
                        "--scale", "5", "--exit-after", "8000"},
                       err);
    test::ProgramGuard guard{game};
    const std::string treeFile = (dir.path / "tree.txt").string();
    std::string tree;
    Geometry window;
    // Looked for as long as the game runs: a loaded machine may take seconds to show it.
    for (int i = 0; i < 200 && !FindWindow(tree, "GLISSARA", &window) && test::ProgramRunning(game); i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::system(("xwininfo -root -tree -display " + x.display + " > " + treeFile + " 2>/dev/null").c_str());
        std::ifstream in(treeFile);
        tree.assign((std::istreambuf_iterator<char>(in)), {});
    }
    int status = -1;
    status = test::WaitProgram(game);
    std::ifstream errIn(err);
    const std::string errText((std::istreambuf_iterator<char>(errIn)), {});
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << errText;
    ASSERT_TRUE(FindWindow(tree, "GLISSARA", &window)) << tree;
    EXPECT_EQ(window.w, 720);
    EXPECT_EQ(window.h, 960);
    EXPECT_GE(window.x, 0);
    EXPECT_GE(window.y, 0);
    EXPECT_LE(window.y + window.h, 1024);
    EXPECT_NE(errText.find("a window at scale 5 does not fit"), std::string::npos) << errText;
}

// The game, here held in the sound device's box, ends at once when its X display goes away, the
// box's own process too, and the data folder is free for the next start.
TEST(WindowSession, TheGameEndsPromptlyWhenItsDisplayGoesAway) {
    ASSERT_TRUE(OnPath("Xvfb") && OnPath("xwininfo")) << kNeedX;
    test::ScratchDir dir;
    fs::copy(GLISSARA_GAMEDIR, dir.path / "game", fs::copy_options::recursive);
    XServer x;
    ASSERT_TRUE(x.Start()) << "Xvfb did not start on " << x.display;
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    const std::string err = (dir.path / "err.txt").string();
    pid_t game = Spawn({std::string(GLISSARA_BINARY_DIR) + "/Glissara", "--gamepath", (dir.path / "game").string(),
                        "--scale", "2"},
                       err);
    test::ProgramGuard guard{game};
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::string infoFile = (dir.path / "info.txt").string();
    Geometry box;
    bool shown = false;
    for (int i = 0;
         i < 1000 && test::ProgramRunning(game) && !(shown = ViewableWindow(x.display, "Error", infoFile, &box)); i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(shown) << "no \"Check your sound device!!\" box; the game says:\n" << ReadText(err);

    test::EndProgram(x.pid, SIGKILL);
    x.pid = -1;
    const auto gone = std::chrono::steady_clock::now();
    while (test::ProgramRunning(game) && std::chrono::steady_clock::now() - gone < std::chrono::seconds(10))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - gone).count();
    ASSERT_FALSE(test::ProgramRunning(game)) << "the game still runs 10 s after its display went away";
    EXPECT_LT(seconds, 3.0);
    int status = -1;
    waitpid(game, &status, 0);
    // The box ran in a process of its own, in the game's group: nothing of the group is left.
    for (int i = 0; i < 150 && kill(-game, 0) == 0; i++) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_NE(kill(-game, 0), 0) << "a process of the game's group outlived its display";
    test::WaitProgram(game);  // ends the group in any case
    std::ifstream errIn(err);
    const std::string errText((std::istreambuf_iterator<char>(errIn)), {});
    EXPECT_TRUE(WIFEXITED(status)) << errText;
    EXPECT_NE(errText.find("the display went away"), std::string::npos) << errText;

    test::RunResult next =
        test::RunProgram(std::string(GLISSARA_BINARY_DIR) + "/Glissara",
                         {"--headless", "--virtual-clock", "--gamepath", (dir.path / "game").string(), "--exit-after",
                          "100"});
    EXPECT_EQ(next.exitCode, 0) << next.err;
    EXPECT_EQ(next.err.find("already running"), std::string::npos) << next.err;
}

// Without a sound device the libraries under SDL (ALSA) complain on standard error: a player sees
// only the game's own message there, unless GLISSARA_AUDIO_DEBUG asks for the rest.
TEST(WindowSession, WithoutASoundDeviceOnlyTheGamesOwnMessageReachesStandardError) {
    ASSERT_TRUE(OnPath("Xvfb")) << kNeedX;
    test::ScratchDir dir;
    fs::copy(GLISSARA_GAMEDIR, dir.path / "game", fs::copy_options::recursive);
    XServer x;
    ASSERT_TRUE(x.Start()) << "Xvfb did not start on " << x.display;
    auto run = [&](const char* debug) {
        setenv("SDL_AUDIODRIVER", "alsa", 1);
        if (debug) setenv("GLISSARA_AUDIO_DEBUG", debug, 1);
        const std::string err = (dir.path / "err.txt").string();
        pid_t game = Spawn({std::string(GLISSARA_BINARY_DIR) + "/Glissara", "--gamepath",
                            (dir.path / "game").string(), "--scale", "2", "--exit-after", "8000"},
                           err);
        test::ProgramGuard guard{game};
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        unsetenv("GLISSARA_AUDIO_DEBUG");
        std::string text;
        for (int i = 0; i < 500 && test::ProgramRunning(game) && text.find("sound device") == std::string::npos; i++) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            std::ifstream in(err);
            text.assign((std::istreambuf_iterator<char>(in)), {});
        }
        test::EndProgram(game, SIGKILL);  // the box waits for its OK
        std::ifstream in(err);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    const std::string asked = run("1");
    if (asked.find("Check your sound device!!") == std::string::npos || asked.find("ALSA") == std::string::npos)
        GTEST_SKIP() << "ALSA has a device here, or says nothing without one:\n" << asked;
    const std::string quiet = run(nullptr);
    EXPECT_NE(quiet.find("Check your sound device!!"), std::string::npos) << quiet;
    EXPECT_EQ(quiet.find("ALSA"), std::string::npos) << quiet;
}
