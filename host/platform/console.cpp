#include "platform/console.h"

#include <cstdio>

namespace host {

void AttachParentConsole() {
    // Diagnostics must reach the terminal line by line even when it is a pipe.
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
}

}  // namespace host
