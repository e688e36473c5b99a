// Finds, in the public headers, every function parameter that carries a handle: an int32_t
// parameter whose name (without a trailing digit) is one of the handle names the interface uses.
// The handle table compares its rows against this list, so a new function cannot slip past it.
#pragma once

#include <cctype>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

struct HandleParameter {
    std::string function;
    std::string parameter;  // as written, e.g. "image2"
    bool operator<(const HandleParameter& o) const {
        return function != o.function ? function < o.function : parameter < o.parameter;
    }
};

// Parameter names that hold a handle (an object of a registry, a buffer or a player slot).
inline const std::set<std::string>& HandleParameterNames() {
    static const std::set<std::string> names = {
        "image", "buffer",  "source", "target", "font",    "bank",   "stream",
        "sound", "channel", "movie",  "entity", "terrain", "player", "machine",
        "dir",   "slot",    "camera", "light",  "mesh",    "surface"};
    return names;
}

inline std::string StripComments(const std::string& text) {
    static const std::regex comments(R"(//[^\n]*|/\*[\s\S]*?\*/)");
    return std::regex_replace(text, comments, " ");
}

// Every handle parameter declared in the given header text.
inline std::vector<HandleParameter> ScanHandleParameters(const std::string& headerText) {
    std::vector<HandleParameter> found;
    const std::string text = StripComments(headerText);
    // "Name(params);" or "void(Name)(params);" (names shielded from Windows macros).
    static const std::regex declaration(R"(([A-Za-z_]\w*)\s*\)?\s*\(([^()]*)\)\s*(const\s*)?;)");
    static const std::regex parameter(R"(^\s*(?:const\s+)?(?:std::)?int32_t\s+([A-Za-z_]\w*)\s*$)");
    for (std::sregex_iterator it(text.begin(), text.end(), declaration), end; it != end; ++it) {
        std::stringstream params((*it)[2].str());
        std::string one;
        while (std::getline(params, one, ',')) {
            std::smatch m;
            if (!std::regex_match(one, m, parameter)) continue;
            std::string base = m[1].str();
            while (!base.empty() && std::isdigit(static_cast<unsigned char>(base.back())))
                base.pop_back();
            if (HandleParameterNames().count(base)) found.push_back({(*it)[1].str(), m[1].str()});
        }
    }
    return found;
}

inline std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}
