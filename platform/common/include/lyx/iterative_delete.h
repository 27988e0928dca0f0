// Deleting objects whose destructors release more of their kind, to any depth, without recursing.
#pragma once

#include <vector>

namespace lyx {

// Deletes `object`. An object of type T released while another is being deleted on this thread (by a destructor
// dropping the last reference to it) is queued to the outermost call and deleted after it, never inside it: a chain
// of any length frees on a stack of one frame.
template <class T> void delete_iteratively(T* object)
{
    thread_local std::vector<T*>* deleting = nullptr;
    if (deleting != nullptr) {
        deleting->push_back(object);
        return;
    }
    std::vector<T*> queue { object };
    deleting = &queue;
    while (!queue.empty()) {
        T* next = queue.back();
        queue.pop_back();
        delete next;
    }
    deleting = nullptr;
}

} // namespace lyx
