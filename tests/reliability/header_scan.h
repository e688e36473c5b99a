// Finds, in the public headers, every function parameter that carries a handle: an int32_t
// parameter whose name (without a trailing digit) is one of the handle names the interface uses.
// The handle table compares its rows against this list, so a new function cannot slip past it.
#pragma once

#include <cctype>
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
        "image",   "buffer", "source", "target",  "font",    "bank",    "stream", "sound",
        "channel", "movie",  "entity", "terrain", "player",  "machine", "dir",    "directory",
        "slot",    "camera", "light",  "mesh",    "surface", "handle",  "parent"};
    return names;
}

// "image", "image2", "handleA", or a compound ending in a handle word ("sourceBank").
inline bool IsHandleName(std::string name) {
    while (!name.empty() && std::isdigit(static_cast<unsigned char>(name.back())))
        name.pop_back();
    if (name.size() > 1 && (name.back() == 'A' || name.back() == 'B')) name.pop_back();
    if (HandleParameterNames().count(name)) return true;
    for (const std::string& word : HandleParameterNames()) {
        std::string suffix = word;
        suffix[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(suffix[0])));
        if (name.size() > suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            return true;
    }
    return false;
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
            if (IsHandleName(m[1].str())) found.push_back({(*it)[1].str(), m[1].str()});
        }
    }
    return found;
}
