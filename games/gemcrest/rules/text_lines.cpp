// Word splitting, strict whole numbers and player-name cleaning.
#include "rules/text_lines.h"

#include <cctype>

// Splits lines into words, reads bounded whole numbers and reduces names to a single word, which
// lets the other formats separate their fields by spaces.
std::vector<std::string> SplitWords(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    for (char c : line) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

bool ParseWhole(const std::string& text, int32_t* value) {
    size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) i = 1;
    // Refuses an empty text and a lone "-". Nine digits reach at most 999999999, so the sum below
    // cannot overflow an int32_t.
    if (text.size() == i || text.size() - i > 9) return false;
    int32_t result = 0;
    for (; i < text.size(); ++i) {
        // The cast matters: isdigit is undefined for a negative char.
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
        result = result * 10 + (text[i] - '0');
    }
    *value = negative ? -result : result;
    return true;
}

std::string CleanPlayerName(const std::string& name) {
    std::string clean;
    for (char c : name) {
        const bool kept = std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
        // The limit counts kept characters, so dropped ones use up none of the 12.
        if (kept && clean.size() < 12) clean += c;
    }
    return clean.empty() ? "Player" : clean;
}
