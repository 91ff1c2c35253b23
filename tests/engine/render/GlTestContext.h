#pragma once
// One offscreen GL context shared by the GL tests of this binary (made on first use). Tests call
// RequireGl() first: it skips the test with the reason when this machine offers no offscreen GL.
#include <string>

namespace render_test {

bool GlAvailable(std::string& why);

} // namespace render_test

#define REQUIRE_GL()                                                                                 \
    do {                                                                                             \
        std::string why_;                                                                            \
        if (!render_test::GlAvailable(why_)) GTEST_SKIP() << why_;                                   \
    } while (0)
