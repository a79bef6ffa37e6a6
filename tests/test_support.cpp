// Shared test helpers: scratch folders, a headless platform and running the built programs.
#include "test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>

#include <png.h>
#include <sys/wait.h>

namespace test {

ScratchDir::ScratchDir() {
    std::random_device rd;
    for (;;) {
        path = std::filesystem::temp_directory_path() /
               ("glissara-test-" + std::to_string(rd()) + "-" + std::to_string(rd()));
        if (std::filesystem::create_directory(path)) break;
    }
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

void ScratchDir::Write(const std::string& relative, const std::vector<unsigned char>& bytes) const {
    auto p = path / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
}

void ScratchDir::Write(const std::string& relative, const std::string& text) const {
    Write(relative, std::vector<unsigned char>(text.begin(), text.end()));
}

std::vector<unsigned char> ScratchDir::Read(const std::string& relative) const {
    std::ifstream f(path / relative, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

void StartHeadless(const std::string& gamePath) {
    PlatformOptions options;
    options.headless = true;
    options.virtualClock = true;
    options.gamePathSet = !gamePath.empty();
    options.gamePath = gamePath;
    std::string error;
    // No registry file and no game folder beside the test program may answer instead.
    setenv("XDG_CONFIG_HOME", "/nonexistent-glissara-config", 1);
    unsetenv("GLISSARA_GAMEPATH");
    ASSERT_TRUE(PlatformInit(options, &error)) << error;
}

static std::string ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

RunResult RunProgram(const std::string& program, const std::vector<std::string>& args) {
    ScratchDir dir;
    std::string outPath = (dir.path / "out").string(), errPath = (dir.path / "err").string();
    std::string cmd = "'" + program + "'";
    for (const auto& a : args) cmd += " '" + a + "'";
    cmd += " >'" + outPath + "' 2>'" + errPath + "' </dev/null";
    int status = std::system(cmd.c_str());
    RunResult r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    r.out = ReadAll(outPath);
    r.err = ReadAll(errPath);
    return r;
}

bool DecodePng(const std::vector<unsigned char>& file, int* width, int* height, std::vector<unsigned char>* rgb) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return false;
    image.format = PNG_FORMAT_RGB;
    if (image.width == 0 || image.height == 0 || image.width > 4096 || image.height > 4096) {
        png_image_free(&image);
        return false;
    }
    rgb->assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, rgb->data(), 0, nullptr)) return false;
    *width = (int)image.width;
    *height = (int)image.height;
    return true;
}

bool UpdateExpectedRequested() {
    const char* value = std::getenv("GLISSARA_UPDATE_EXPECTED");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

std::u16string Wide(const std::string& text) { return PlatformToUtf16(text); }

}  // namespace test
