// A fixture for the graphics tests: a headless platform with a window, an install folder for
// picture files, the asset heap, the load buffer and the display surface.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "picture_writer.h"
#include "ravlib.h"
#include "test_support.h"

namespace gfxtest {

using Bytes = std::vector<uint8_t>;

inline LRESULT QuietProc(HWND hwnd, UINT message, WPARAM w, LPARAM l) { return DefWindowProcW(hwnd, message, w, l); }

class Graphics : public ::testing::Test {
protected:
    void SetUp() override {
        test::StartHeadless(dir_.path.string());
        WNDCLASSW wc{};
        wc.lpfnWndProc = QuietProc;
        wc.lpszClassName = u"GraphicsTest";
        ASSERT_NE(RegisterClassW(&wc), 0u);
        window_ = CreateWindowExW(0, u"GraphicsTest", u"GraphicsTest", 0, 0, 0, 240, 320, nullptr, nullptr,
                                  nullptr, nullptr);
        ASSERT_NE(window_, nullptr);
    }

    // Sizes the back buffer, creates the heap (the surface's need plus extra bytes) and the load
    // buffer, and opens the surface with the given palette (or none).
    void OpenSurface(int32_t width = 240, int32_t height = 320, uint32_t extra = 8u << 20,
                     const WCHAR* mpf = nullptr) {
        ASSERT_EQ(CheckPrimarySurface(window_, u"\\SOFTWARE\\Apps\\GLISSARA", width, height), 1);
        PlusHeapMemory(extra);
        ASSERT_EQ(CreateHeapMemory(0), 1);
        ASSERT_EQ(CreateLoadMemory(204800), 1);
        ASSERT_EQ(CreatePrimarySurface(window_, mpf), 1);
        back_ = GetPrimarySurfacePoint();
        ASSERT_NE(back_, nullptr);
        backWidth_ = (uint32_t)width;
        backHeight_ = (uint32_t)height;
    }

    void WritePicture(const std::string& name, const Bytes& bytes) { dir_.Write("picture/" + name, bytes); }

    std::string PicturePath(const std::string& name) const { return dir_.path.string() + "\\picture\\" + name; }

    void FillBack(uint8_t value) { std::fill(back_, back_ + (size_t)backWidth_ * backHeight_, value); }
    uint8_t& At(uint32_t x, uint32_t y) { return back_[(size_t)y * backWidth_ + x]; }
    Bytes BackCopy() const { return Bytes(back_, back_ + (size_t)backWidth_ * backHeight_); }

    Bytes Mif(const formats::Picture& picture, formats::PictureCoding coding = formats::PictureCoding::Raw) {
        Bytes file;
        std::string error;
        EXPECT_TRUE(formats::MakeMif(picture, coding, &file, &error)) << error;
        return file;
    }

    Bytes Msf(const formats::FrameSet& set) {
        Bytes file;
        std::string error;
        EXPECT_TRUE(formats::MakeMsf(set, &file, &error)) << error;
        return file;
    }

    test::ScratchDir dir_;
    HWND window_ = nullptr;
    uint8_t* back_ = nullptr;
    uint32_t backWidth_ = 0, backHeight_ = 0;
};

// A picture whose pixel at column x, row y (from the top) is f(x, y).
template <typename F>
formats::Picture MakePicture(uint32_t width, uint32_t height, uint32_t cellWidth, uint8_t key, F f) {
    formats::Picture p;
    p.width = width;
    p.height = height;
    p.cellWidth = cellWidth;
    p.key = key;
    p.pixels.resize((size_t)width * height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) p.pixels[(size_t)y * width + x] = (uint8_t)f(x, y);
    return p;
}

// Captures what message boxes print in a headless run ("<caption>: <text>" lines).
struct MessageCapture {
    MessageCapture() { testing::internal::CaptureStderr(); }
    std::string Take() { return testing::internal::GetCapturedStderr(); }
};

inline size_t CountOf(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

}  // namespace gfxtest
