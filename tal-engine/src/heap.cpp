// Releasing heap objects without deep recursion.
#include "tal/heap.hpp"

namespace tal {

// Objects released while another release is running wait on this per-thread list, linked through
// the objects themselves, so that freeing never recurses deeper than one level.
struct PendingRelease {
    static void run(HeapObject* first) {
        thread_local HeapObject* t_pending = nullptr;
        thread_local bool t_draining = false;
        if (t_draining) {
            first->m_next_pending = t_pending;
            t_pending = first;
            return;
        }
        t_draining = true;
        finish(first);
        while (t_pending != nullptr) {
            HeapObject* next = t_pending;
            t_pending = next->m_next_pending;
            finish(next);
        }
        t_draining = false;
    }
    static void finish(HeapObject* object) {
        if (object->on_last_strong_ref()) delete object;
    }
};

void release_heap_object(HeapObject* object) { PendingRelease::run(object); }

}  // namespace tal
