// The gem: a text .X octahedron, stretched tall, with a magenta crown and a violet base. The
// loader computes the normals.
#include <cstdio>

#include "gemcrest_art.h"

namespace {

const char kGem[] = R"(xof 0303txt 0032
Material Crown { 1.0;0.2;0.9;1.0;; 40.0; 1.0;1.0;1.0;; 0.25;0.0;0.2;; }
Material Base { 0.6;0.2;1.0;1.0;; 40.0; 1.0;1.0;1.0;; 0.1;0.0;0.25;; }
Mesh {
 6; 0.0;1.4;0.0;, 1.0;0.0;0.0;, 0.0;0.0;1.0;, -1.0;0.0;0.0;, 0.0;0.0;-1.0;, 0.0;-1.4;0.0;;
 8; 3;0,2,1;, 3;0,3,2;, 3;0,4,3;, 3;0,1,4;, 3;5,1,2;, 3;5,2,3;, 3;5,3,4;, 3;5,4,1;;
 MeshMaterialList { 2; 8; 0,0,0,0,1,1,1,1;; {Crown} {Base} }
}
)";

}  // namespace

bool WriteGemModel(const std::string& folder) {
    std::FILE* f = std::fopen((folder + "/gem.x").c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fputs(kGem, f) >= 0;
    return std::fclose(f) == 0 && ok;
}
