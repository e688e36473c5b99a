// See model_files.h.
#include "scene3d/model_files.h"

#include <algorithm>
#include <cctype>

ModelReader ModelReaderFor(const std::string& fileName) {
    std::string upper = fileName;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (upper.find(".3DS") != std::string::npos) return ModelReader::ThreeDs;
    // Matches anywhere in the name, so "old.x.md2" goes to the .X reader.
    if (upper.find(".X") != std::string::npos) return ModelReader::XFile;
    if (upper.find(".MD2") != std::string::npos) return ModelReader::Md2;
    return ModelReader::None;
}

// For example, "C:\models\car.body.x" gives the directory "\models\", the base name "car.body" and
// the extension ".x".
PathParts SplitModelPath(const std::string& path) {
    std::string rest = path;
    // The cast matters because isalpha is undefined for negative char values.
    if (rest.size() >= 2 && std::isalpha(static_cast<unsigned char>(rest[0])) && rest[1] == ':')
        rest.erase(0, 2);
    PathParts parts;
    const size_t slash = rest.find_last_of("/\\");
    if (slash != std::string::npos) {
        parts.directory = rest.substr(0, slash + 1);
        rest.erase(0, slash + 1);
    }
    // The directory is already cut off, so the dot in "v1.2/car" is not taken for an extension.
    const size_t dot = rest.find_last_of('.');
    if (dot != std::string::npos) {
        parts.extension = rest.substr(dot);
        rest.erase(dot);
    }
    parts.baseName = rest;
    return parts;
}

std::string MaterialTexturePath(const std::string& modelDirectory, const std::string& textureFolder,
                                const std::string& textureName) {
    if (textureFolder.empty()) return modelDirectory + textureName;
    const PathParts parts = SplitModelPath(textureName);
    return textureFolder + parts.baseName + parts.extension;
}

bool CutRange(const std::vector<MeshVertex>& vertices, const std::vector<uint32_t>& indices,
              const AttributeRange& range, PrimitiveShape* shape) {
    // Summed in 64 bits so that huge starts and counts cannot wrap round and pass the check below.
    const uint64_t vertexEnd = uint64_t{range.vertexStart} + range.vertexCount;
    const uint64_t indexEnd = (uint64_t{range.faceStart} + range.faceCount) * 3;
    if (vertexEnd > vertices.size() || indexEnd > indices.size() ||
        range.vertexCount > kMaxSurfaceVertices)
        return false;
    shape->vertices.assign(vertices.begin() + range.vertexStart, vertices.begin() + vertexEnd);
    for (MeshVertex& v : shape->vertices) {
        v.u1 = v.u0;
        v.v1 = v.v0;
    }
    shape->indices.clear();
    for (uint64_t i = uint64_t{range.faceStart} * 3; i < indexEnd; ++i) {
        const uint32_t index = indices[i];
        // With vertexStart 100 and vertexCount 50, index 149 becomes 49 and 150 is refused. The
        // shape is then partly filled, so callers must drop it on false.
        if (index < range.vertexStart || index >= vertexEnd) return false;
        // The narrowing loses nothing, since the rebased index is below a vertex count already
        // limited to kMaxSurfaceVertices.
        shape->indices.push_back(static_cast<uint16_t>(index - range.vertexStart));
    }
    shape->primitiveType = kTriangleList;
    shape->primitiveCount = range.faceCount;
    return true;
}
