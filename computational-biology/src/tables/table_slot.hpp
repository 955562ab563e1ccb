#pragma once
// table_slot: the per-thread constant tables. Each thread builds a table the first time it reads
// it, keeps it unchanged for the rest of its life, hands it out by reference (a table is never
// copied entry by entry) and releases it when the thread ends. Nothing is locked: a table value
// never leaves the thread that built it.
#include "tal/py/value.hpp"

namespace bio::tables {

enum class SlotState : uint8_t { Uninitialised, Alive, Destroyed };

// The slot of one table in one thread. The state outlives the stored result: it is trivially
// destructible, so a read during the thread's teardown still finds Destroyed.
template <tal::py::ValueResult (*Build)()>
class TableSlot {
public:
    // The stored result, building it on this thread's first use; null once the thread released it.
    static const tal::py::ValueResult* init() {
        if (t_state == SlotState::Alive) return &t_holder->stored;
        if (t_state == SlotState::Destroyed) return nullptr;
        // Constructed on first use, which also registers its release with the thread's exit.
        static thread_local Holder holder{Build()};
        t_holder = &holder;
        t_state = SlotState::Alive;
        return &holder.stored;
    }
    static SlotState state() { return t_state; }

private:
    struct Holder {
        tal::py::ValueResult stored;
        ~Holder() { release_table_slot(); }
    };
    // Marks the slot released; the stored result goes with the holder's members.
    static void release_table_slot() { t_state = SlotState::Destroyed; }

    static inline thread_local SlotState t_state = SlotState::Uninitialised;
    static inline thread_local Holder* t_holder = nullptr;
};

// A read on a released slot is a defect of the calling code.
[[noreturn]] void table_read_after_release();

// The accessor's steps: a copy of the stored result (a further reference to the same object).
template <tal::py::ValueResult (*Build)()>
tal::py::ValueResult read_table() {
    const tal::py::ValueResult* stored = TableSlot<Build>::init();
    if (stored == nullptr) table_read_after_release();
    return *stored;
}

}  // namespace bio::tables
