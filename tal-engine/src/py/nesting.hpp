#pragma once
// Private: the guard that keeps printing and comparing a container that contains itself from
// recursing without bound. Such a container is a defect of the code that built it, so it stops
// the computation instead of becoming a PyError. Shallow nesting costs one counter; past a depth
// no honest structure reaches cheaply, the containers on the path are recorded and a repeat is
// the cycle.
#include "tal/py/value.hpp"

#include <unordered_set>

namespace tal::py {

class NestingGuard {
public:
    explicit NestingGuard(const HeapObject* container) {
        if (++t_depth > untracked_depth) {
            TAL_VERIFY(active().insert(container).second && "a container that contains itself");
            m_container = container;
        }
    }
    ~NestingGuard() {
        if (m_container != nullptr) active().erase(m_container);
        --t_depth;
    }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;

private:
    static constexpr int untracked_depth = 256;
    static std::unordered_set<const HeapObject*>& active() {
        thread_local std::unordered_set<const HeapObject*> set;
        return set;
    }
    static inline thread_local int t_depth = 0;
    const HeapObject* m_container = nullptr;
};

}  // namespace tal::py
