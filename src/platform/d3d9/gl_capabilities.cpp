/*
 * Fills a GlCapabilities from the current context: a feature counts as present when the GL version
 * includes it or an extension offers it. The sample counts of three renderbuffer formats are
 * gathered at the same time, so SamplesFor later only picks a stored list and makes no GL call.
 */
#include "gl_capabilities.h"

#include <algorithm>

namespace vellmora::d3d9 {

namespace {

std::vector<int> SupportedSamples(GLenum internalFormat, GLint maxSamples)
{
    std::vector<int> counts;
    if (epoxy_gl_version() >= 42 || epoxy_has_gl_extension("GL_ARB_internalformat_query")) {
        GLint number = 0;
        glGetInternalformativ(GL_RENDERBUFFER, internalFormat, GL_NUM_SAMPLE_COUNTS, 1, &number);
        // A format without multisampling reports 0 and leaves the list empty.
        if (number > 0) {
            std::vector<GLint> samples(static_cast<std::size_t>(number));
            glGetInternalformativ(GL_RENDERBUFFER, internalFormat, GL_SAMPLES, number, samples.data());
            counts.assign(samples.begin(), samples.end());
        }
    } else {
        // Without the query, powers of two up to the limit are assumed: a maxSamples of 8 gives 2,
        // 4, 8.
        for (int n = 2; n <= maxSamples; n *= 2) {
            counts.push_back(n);
        }
    }
    // GL reports the counts in descending order; the lists are kept ascending.
    std::sort(counts.begin(), counts.end());
    return counts;
}

}  // namespace

// The pointer leads into this object and must not outlive it.
const std::vector<int>* GlCapabilities::SamplesFor(D3DFORMAT format) const
{
    switch (format) {
    case D3DFMT_X8R8G8B8:
    case D3DFMT_A8R8G8B8: return &colorSamples;
    case D3DFMT_D24S8:
    case D3DFMT_D24X8: return &depthStencilSamples;
    case D3DFMT_D16: return &depth16Samples;
    default: return nullptr;
    }
}

bool QueryGlCapabilities(GlCapabilities& caps)
{
    if (epoxy_gl_version() < 33) {
        return false;
    }
    caps.clipControl = epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control");
    caps.textureStorage = epoxy_gl_version() >= 42 || epoxy_has_gl_extension("GL_ARB_texture_storage");
    // glTextureView takes only immutable storage, hence the dependence on textureStorage.
    caps.textureView =
        caps.textureStorage && (epoxy_gl_version() >= 43 || epoxy_has_gl_extension("GL_ARB_texture_view"));
    caps.anisotropic = epoxy_gl_version() >= 46 || epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic") ||
                       epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic");
    // Without the feature the enum is invalid to GL, and maxAnisotropy keeps its value.
    if (caps.anisotropic) {
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY, &caps.maxAnisotropy);
    }
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &caps.maxTextureSize);
    glGetIntegerv(GL_SUBPIXEL_BITS, &caps.subpixelBits);
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    caps.colorSamples = SupportedSamples(GL_RGBA8, maxSamples);
    caps.depthStencilSamples = SupportedSamples(GL_DEPTH24_STENCIL8, maxSamples);
    caps.depth16Samples = SupportedSamples(GL_DEPTH_COMPONENT16, maxSamples);
    return true;
}

}  // namespace vellmora::d3d9
