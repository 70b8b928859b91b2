/*
 * Keeps name/value parameters and headers in a single vector that is always sorted by name. Add
 * inserts at the sorted position, and the lookups use binary search on that order. An entry has a
 * value that may be absent and a flag word that callers use for their own bits.
 */
#pragma once
// CHttpClientMapT: an ordered multimap from names to values with attribute
// bits. Names are ordered without regard to case; equal names keep the order
// in which they were added.

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "lumetta/net/HttpClientException.h"

namespace Kesto {

template <typename HttpTool>
class CHttpClientMapT {
public:
    using StringType = typename HttpTool::StringType;
    struct MapValue {
        std::optional<StringType> szValue;  // none is not the same as empty
        DWORD dwFlag = 0;
    };
    using Entry = std::pair<StringType, MapValue>;
    using ConstIterator = typename std::vector<Entry>::const_iterator;

    // upper_bound places the new entry after every existing entry with an equal name, which keeps
    // insertion order among duplicates. For example, adding "b", then "A", then "a" stores A, a,
    // b, so Count("a") is 2 and Get("a", 1) is the value added as "a". Each insert shifts the
    // entries after it.
    void Add(const StringType& name, std::optional<StringType> value, DWORD flag = 0) {
        auto at =
            std::upper_bound(m_entries.begin(), m_entries.end(), name,
                             [](const StringType& n, const Entry& e) { return Less(n, e.first); });
        m_entries.insert(at, Entry(name, MapValue{std::move(value), flag}));
    }

    void Clear() { m_entries.clear(); }
    bool Empty() const { return m_entries.empty(); }
    DWORD Count() const { return static_cast<DWORD>(m_entries.size()); }
    DWORD Count(const StringType& name) const {
        auto [first, last] = Range(name);
        return static_cast<DWORD>(last - first);
    }
    bool Exists(const StringType& name) const { return Count(name) > 0; }

    // The index-th value stored under name, or null.
    const MapValue* Get(const StringType& name, DWORD index = 0) const {
        auto [first, last] = Range(name);
        return index < static_cast<DWORD>(last - first) ? &(first + index)->second : nullptr;
    }
    // Positional access in sorted order, not insertion order. An index at or past Count() throws
    // HTTPCLIENT_ERR_OUT_OF_RANGE.
    const Entry& At(DWORD index) const {
        if (index >= Count()) {
            HttpTool::ThrowException(HTTPCLIENT_ERR_OUT_OF_RANGE);
        }
        return m_entries[index];
    }

    ConstIterator begin() const { return m_entries.begin(); }
    ConstIterator end() const { return m_entries.end(); }

private:
    static bool Less(const StringType& a, const StringType& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    }
    // lower_bound and upper_bound together bound the run of case-insensitively equal names. The
    // second search starts at first because that run cannot begin earlier. An absent name gives an
    // empty range.
    std::pair<ConstIterator, ConstIterator> Range(const StringType& name) const {
        auto first =
            std::lower_bound(m_entries.begin(), m_entries.end(), name,
                             [](const Entry& e, const StringType& n) { return Less(e.first, n); });
        auto last =
            std::upper_bound(first, m_entries.end(), name,
                             [](const StringType& n, const Entry& e) { return Less(n, e.first); });
        return {first, last};
    }

    std::vector<Entry> m_entries;
};

}  // namespace Kesto
