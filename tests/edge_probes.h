// Probes of button rectangles for the screens' tests: every corner of each rectangle, and one
// pixel beyond each of its edges.
#pragma once

#include <string>
#include <vector>

namespace test {

// A button's rectangle (inclusive on all four sides) and what a tap on it does.
struct ButtonArea {
    const char* what;
    int left, top, right, bottom;
    int act;
};

struct EdgeProbe {
    std::string what;
    int x, y;
    int act;
};

// The four corners of every area, doing its act, and one pixel beyond each of its four edges,
// doing what the area there does (a neighbour may share the edge) or nothing (0). Points off
// the screen are left out.
inline std::vector<EdgeProbe> EdgeProbes(const std::vector<ButtonArea>& areas) {
    auto actAt = [&](int x, int y) {
        for (const ButtonArea& a : areas)
            if (a.left <= x && x <= a.right && a.top <= y && y <= a.bottom) return a.act;
        return 0;
    };
    std::vector<EdgeProbe> probes;
    for (const ButtonArea& a : areas) {
        const std::string name = a.what;
        probes.push_back({name + " top left", a.left, a.top, a.act});
        probes.push_back({name + " top right", a.right, a.top, a.act});
        probes.push_back({name + " bottom left", a.left, a.bottom, a.act});
        probes.push_back({name + " bottom right", a.right, a.bottom, a.act});
        const EdgeProbe outside[] = {{name + " left of its left edge", a.left - 1, a.top, 0},
                                     {name + " right of its right edge", a.right + 1, a.bottom, 0},
                                     {name + " above its top edge", a.right, a.top - 1, 0},
                                     {name + " below its bottom edge", a.left, a.bottom + 1, 0}};
        for (EdgeProbe p : outside) {
            if (p.x < 0 || p.y < 0 || p.x >= 240 || p.y >= 320) continue;
            p.act = actAt(p.x, p.y);
            probes.push_back(p);
        }
    }
    return probes;
}

}  // namespace test
