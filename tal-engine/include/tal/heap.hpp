#pragma once
// heap: intrusively counted objects and their owning pointer. Counts are plain integers: an object
// never leaves the thread that made it. The runtime's values and the symbolic algebra's nodes are
// such objects, so one can hold the other without a copy.
#include "tal/result.hpp"

#include <cstdint>
#include <thread>
#include <utility>

namespace tal {

class HeapObject {
public:
    HeapObject() = default;
    HeapObject(const HeapObject&) = delete;
    HeapObject& operator=(const HeapObject&) = delete;
    virtual ~HeapObject() = default;

    void ref() {
        check_owner();
        TAL_VERIFY(m_ref_count != UINT32_MAX);
        ++m_ref_count;
    }
    // Not checked here: it runs in destructors, where a defect could not be thrown.
    void unref() {
        if (--m_ref_count == 0) release_heap_object(this);
    }
    uint32_t ref_count() const { return m_ref_count; }

    // Called once the last strong reference is gone; true when the memory may be freed now.
    virtual bool on_last_strong_ref() { return true; }

private:
#ifdef TAL_CHECK_VALUE_OWNER
    // Counts are not atomic: a value must never reach another thread. The build defines the
    // macro for every target of a debug or sanitizer build alike, since it changes the object layout.
    void check_owner() const { TAL_VERIFY(m_owner == std::this_thread::get_id()); }
    std::thread::id m_owner = std::this_thread::get_id();
#else
    void check_owner() const {}
#endif
    friend void release_heap_object(HeapObject*);
    friend struct PendingRelease;
    uint32_t m_ref_count = 1;
    HeapObject* m_next_pending = nullptr;  // links objects waiting to be freed (see release_heap_object)
};

// Frees an object whose count reached zero. Objects freed while another is being freed are queued
// and freed by the outermost call, so releasing a structure nested 10,000 deep never recurses.
void release_heap_object(HeapObject* object);

// An owning pointer to a heap object (one reference).
template <typename T>
class Ref {
public:
    Ref() = default;
    static Ref adopt(T* object) {
        Ref r;
        r.m_ptr = object;
        return r;
    }
    static Ref share(T* object) {
        if (object != nullptr) object->ref();
        return adopt(object);
    }
    Ref(const Ref& other) : m_ptr(other.m_ptr) {
        if (m_ptr != nullptr) m_ptr->ref();
    }
    Ref(Ref&& other) noexcept : m_ptr(std::exchange(other.m_ptr, nullptr)) {}
    Ref& operator=(Ref other) noexcept {
        std::swap(m_ptr, other.m_ptr);
        return *this;
    }
    ~Ref() {
        if (m_ptr != nullptr) m_ptr->unref();
    }
    T* get() const { return m_ptr; }
    T* release() { return std::exchange(m_ptr, nullptr); }
    T& operator*() const { return *m_ptr; }
    T* operator->() const { return m_ptr; }
    explicit operator bool() const { return m_ptr != nullptr; }

private:
    T* m_ptr = nullptr;
};

}  // namespace tal
