// Screenshots in the browser build: the page has no PNG writer, so a request reports failure.
#include "harness.h"

bool PlatformWritePng(const std::string& path, const uint16_t*, std::string* error) {
    if (error) *error = "screenshots are not available in the browser: " + path;
    return false;
}
