#pragma once
// What each side of a case produced (a digest, a checksum, a count), kept
// so that a Google Benchmark case can tell, right after its run, whether it
// agrees with what the other sides of the same case gave.

#include <map>
#include <string>

namespace benchratio {

class SideResults {
public:
    // Records `result` for `side` of `group`; false when another side of
    // the group gave a different result (or this side an empty one).
    bool agree(const std::string& group, const std::string& side, const std::string& result)
    {
        if (result.empty())
            return false;
        auto& sides = m_results[group];
        sides[side] = result;
        for (const auto& [other, value] : sides)
            if (value != result)
                return false;
        return true;
    }

private:
    std::map<std::string, std::map<std::string, std::string>> m_results;
};

} // namespace benchratio
