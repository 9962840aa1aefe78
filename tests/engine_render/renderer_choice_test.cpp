// The window draws in software where OpenGL is one of Mesa's software rasterisers, on the GPU otherwise.
#include <gtest/gtest.h>

#include "engine/platform/renderer_choice.h"

namespace {

TEST(RendererChoice, OnlyMesasSoftwareRasterisersCountAsSoftware) {
    const struct {
        const char* glRenderer;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer (swrast)", true},
        {"LLVMPIPE", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},
        {"", false},  // not OpenGL at all (another accelerated backend)
    };
    for (const auto& c : cases) EXPECT_EQ(eng::isSoftwareRasteriser(c.glRenderer), c.software) << c.glRenderer;
}

}  // namespace
