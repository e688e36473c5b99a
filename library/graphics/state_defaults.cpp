// Load-time and default values of every tracked render, texture-stage and sampler state. The
// numbers are Direct3D 9's enumerator values (named in the comments); this file stays free of
// Windows headers so the caches build and are tested natively too.
#include "graphics/state_defaults.h"

namespace {
constexpr std::uint32_t kAll = 0xFFFFFFFFu;
}

// {state, load-time value, default value}
const TrackedState kRenderStateTable[kTrackedRenderStates] = {
    {7, 1, 1},             // ZENABLE
    {8, 3, 3},             // FILLMODE solid
    {9, 2, 2},             // SHADEMODE gouraud
    {14, 1, 1},            // ZWRITEENABLE
    {15, 0, 0},            // ALPHATESTENABLE
    {16, 1, 1},            // LASTPIXEL
    {19, 2, 5},            // SRCBLEND one -> srcalpha
    {20, 1, 6},            // DESTBLEND zero -> invsrcalpha
    {22, 3, 3},            // CULLMODE ccw
    {23, 4, 4},            // ZFUNC lessequal
    {24, 0, 0},            // ALPHAREF
    {25, 8, 8},            // ALPHAFUNC always
    {26, 0, 0},            // DITHERENABLE
    {27, 0, 0},            // ALPHABLENDENABLE
    {28, 0, 0},            // FOGENABLE
    {29, 0, 0},            // SPECULARENABLE
    {34, 0, 0},            // FOGCOLOR
    {35, 0, 0},            // FOGTABLEMODE
    {36, 0, 0},            // FOGSTART
    {37, 1, 1},            // FOGEND
    {38, 1, 1},            // FOGDENSITY
    {48, 0, 0},            // RANGEFOGENABLE
    {52, 0, 0},            // STENCILENABLE
    {53, 1, 1},            // STENCILFAIL keep
    {54, 1, 1},            // STENCILZFAIL keep
    {55, 1, 1},            // STENCILPASS keep
    {56, 8, 8},            // STENCILFUNC always
    {57, 0, 0},            // STENCILREF
    {58, kAll, kAll},      // STENCILMASK
    {59, kAll, kAll},      // STENCILWRITEMASK
    {60, kAll, kAll},      // TEXTUREFACTOR
    {128, 0, 0},           // WRAP0
    {129, 0, 0},           // WRAP1
    {130, 0, 0},           // WRAP2
    {131, 0, 0},           // WRAP3
    {132, 0, 0},           // WRAP4
    {133, 0, 0},           // WRAP5
    {134, 0, 0},           // WRAP6
    {135, 0, 0},           // WRAP7
    {136, 1, 1},           // CLIPPING
    {137, 1, 1},           // LIGHTING
    {139, 0, 0xFF808080},  // AMBIENT
    {140, 0, 0},           // FOGVERTEXMODE
    {141, 1, 1},           // COLORVERTEX
    {142, 1, 1},           // LOCALVIEWER
    {143, 0, 0},           // NORMALIZENORMALS
    {145, 1, 1},           // DIFFUSEMATERIALSOURCE color1
    {146, 2, 2},           // SPECULARMATERIALSOURCE color2
    {147, 0, 0},           // AMBIENTMATERIALSOURCE material
    {148, 0, 0},           // EMISSIVEMATERIALSOURCE material
    {151, 0, 0},           // VERTEXBLEND
    {152, 0, 0},           // CLIPPLANEENABLE
    {154, 0, 0},           // POINTSIZE
    {155, 0, 0},           // POINTSIZE_MIN
    {156, 0, 0},           // POINTSPRITEENABLE
    {157, 0, 0},           // POINTSCALEENABLE
    {158, 0, 0},           // POINTSCALE_A
    {159, 0, 0},           // POINTSCALE_B
    {160, 0, 0},           // POINTSCALE_C
    {161, 1, 1},           // MULTISAMPLEANTIALIAS
    {162, kAll, kAll},     // MULTISAMPLEMASK
    {163, 0, 0},           // PATCHEDGESTYLE
    {165, 0, 0},           // DEBUGMONITORTOKEN
    {166, 0, 0},           // POINTSIZE_MAX
    {167, 0, 0},           // INDEXEDVERTEXBLENDENABLE
    {168, 15, 15},         // COLORWRITEENABLE
    {170, 0, 0},           // TWEENFACTOR
    {171, 1, 1},           // BLENDOP add
    {172, 3, 3},           // POSITIONDEGREE cubic
    {173, 1, 1},           // NORMALDEGREE linear
    {174, 0, 0},           // SCISSORTESTENABLE
    {175, 0, 0},           // SLOPESCALEDEPTHBIAS
    {176, 0, 0},           // ANTIALIASEDLINEENABLE
    {178, 1, 1},           // MINTESSELLATIONLEVEL
    {179, 1, 1},           // MAXTESSELLATIONLEVEL
    {180, 0, 0},           // ADAPTIVETESS_X
    {181, 0, 0},           // ADAPTIVETESS_Y
    {182, 1, 1},           // ADAPTIVETESS_Z
    {183, 0, 0},           // ADAPTIVETESS_W
    {184, 0, 0},           // ENABLEADAPTIVETESSELLATION
    {185, 0, 0},           // TWOSIDEDSTENCILMODE
    {186, 1, 1},           // CCW_STENCILFAIL keep
    {187, 1, 1},           // CCW_STENCILZFAIL keep
    {188, 1, 1},           // CCW_STENCILPASS keep
    {189, 8, 8},           // CCW_STENCILFUNC always
    {190, 15, 15},         // COLORWRITEENABLE1
    {191, 15, 15},         // COLORWRITEENABLE2
    {192, 15, 15},         // COLORWRITEENABLE3
    {193, kAll, kAll},     // BLENDFACTOR
    {194, 0, 0},           // SRGBWRITEENABLE
    {195, 0, 0},           // DEPTHBIAS
    {198, 0, 0},           // WRAP8
    {199, 0, 0},           // WRAP9
    {200, 0, 0},           // WRAP10
    {201, 0, 0},           // WRAP11
    {202, 0, 0},           // WRAP12
    {203, 0, 0},           // WRAP13
    {204, 0, 0},           // WRAP14
    {205, 0, 0},           // WRAP15
    {206, 0, 0},           // SEPARATEALPHABLENDENABLE
    {207, 2, 2},           // SRCBLENDALPHA one
    {208, 1, 1},           // DESTBLENDALPHA zero
    {209, 1, 1},           // BLENDOPALPHA add
};

// {state, {load stage 0, stage 1}, {default stage 0, stage 1}}
const TrackedStageState kStageStateTable[kTrackedStageStates] = {
    {1, {4, 1}, {4, 4}},   // COLOROP modulate / disable
    {2, {2, 2}, {2, 2}},   // COLORARG1 texture
    {3, {1, 1}, {0, 1}},   // COLORARG2 current (default stage 0: diffuse)
    {4, {2, 1}, {4, 4}},   // ALPHAOP selectarg1 / disable
    {5, {2, 2}, {2, 2}},   // ALPHAARG1 texture
    {6, {1, 1}, {1, 1}},   // ALPHAARG2 current
    {7, {0, 0}, {0, 0}},   // BUMPENVMAT00
    {8, {0, 0}, {0, 0}},   // BUMPENVMAT01
    {9, {0, 0}, {0, 0}},   // BUMPENVMAT10
    {10, {0, 0}, {0, 0}},  // BUMPENVMAT11
    {11, {0, 1}, {0, 1}},  // TEXCOORDINDEX
    {22, {0, 0}, {0, 0}},  // BUMPENVLSCALE
    {23, {0, 0}, {0, 0}},  // BUMPENVLOFFSET
    {24, {0, 0}, {0, 0}},  // TEXTURETRANSFORMFLAGS
    {26, {1, 1}, {1, 1}},  // COLORARG0 current
    {27, {1, 1}, {1, 1}},  // ALPHAARG0 current
    {28, {1, 1}, {1, 1}},  // RESULTARG current
    {32, {0, 0}, {0, 0}},  // CONSTANT
};

// Load-time contents and defaults are the same for samplers.
const TrackedState kSamplerStateTable[kTrackedSamplerStates] = {
    {1, 1, 1},   // ADDRESSU wrap
    {2, 1, 1},   // ADDRESSV wrap
    {3, 1, 1},   // ADDRESSW wrap
    {4, 0, 0},   // BORDERCOLOR
    {5, 1, 1},   // MAGFILTER point
    {6, 1, 1},   // MINFILTER point
    {7, 0, 0},   // MIPFILTER none
    {8, 0, 0},   // MIPMAPLODBIAS
    {9, 0, 0},   // MAXMIPLEVEL
    {10, 1, 1},  // MAXANISOTROPY
    {11, 0, 0},  // SRGBTEXTURE
    {12, 0, 0},  // ELEMENTINDEX
    {13, 0, 0},  // DMAPOFFSET
};
