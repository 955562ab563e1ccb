// window_tally: how often each window of k letters occurs in a text, held as positions into the one
// text rather than copies of the windows, so the tally takes memory for n windows whatever k is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace bio {

class WindowTally {
public:
    // The windows text[i, i + k) for every i from 0 to len - k; 1 <= k <= text.size().
    WindowTally(std::string_view text, size_t k);

    size_t windows() const { return m_text.size() - m_k + 1; }
    // Distinct windows, in the order of their first occurrence.
    size_t distinct() const { return m_first.size(); }
    size_t count(size_t window) const { return m_count[window]; }
    std::string_view text(size_t window) const { return m_text.substr(m_first[window], m_k); }

private:
    std::string_view m_text;
    size_t m_k;
    std::vector<uint32_t> m_first;  // where each distinct window first occurs
    std::vector<uint32_t> m_count;
};

}  // namespace bio
