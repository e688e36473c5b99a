// The plain-data side of model loading: which reader a file name asks for, where a material's
// texture file is looked for, and cutting one material range out of the shared vertex and index
// arrays with its indices rebased to 0. No device: the .X reader feeds these with what D3DX
// decoded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scene3d/primitive_builders.h"

enum class ModelReader { None, ThreeDs, XFile, Md2 };

// Tested on an upper-case copy, first match wins: ".3DS", then ".X", then ".MD2" anywhere.
ModelReader ModelReaderFor(const std::string& fileName);

struct PathParts {
    std::string directory;  // without a drive letter, with its trailing separator
    std::string baseName;
    std::string extension;  // with its dot
};
PathParts SplitModelPath(const std::string& path);

// With no texture folder: the model's directory followed by the material's texture name; with
// one: the folder followed by the texture's base name and extension (its own directory dropped).
std::string MaterialTexturePath(const std::string& modelDirectory, const std::string& textureFolder,
                                const std::string& textureName);

struct AttributeRange {
    uint32_t attribute = 0;
    uint32_t faceStart = 0, faceCount = 0;
    uint32_t vertexStart = 0, vertexCount = 0;
};

// One range's vertices (uv1 = uv0) and its faces' indices minus the range's first vertex.
// False when the range does not fit the arrays, holds more vertices than 16-bit indices reach,
// or an index falls outside the range.
bool CutRange(const std::vector<MeshVertex>& vertices, const std::vector<uint32_t>& indices,
              const AttributeRange& range, PrimitiveShape* shape);
