// The body shared by the two copies of the generic pool (::Pool<T> and Tovra::Pool<T>), which are
// otherwise independent classes. A pool of free items of any type, driven by four optional
// callbacks; it knows nothing of scene objects.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace pool_detail {

template <class T>
class BasicPool {
public:
    /// Free items; the back is the top (the item released most recently). Items that are handed
    /// out are not referenced by the pool at all.
    std::vector<T> instances;
    /// Makes a new item when no free one is left; empty: a default-constructed T.
    std::function<T()> createInstanceFunction;
    /// Applied to every item handed out, new or reused.
    std::function<void(T&)> onGetInstance;
    /// Applied to every item given back, before it is stored.
    std::function<void(T&)> onReleaseInstance;
    /// Applied once to all free items (top first) when the pool is destroyed.
    std::function<void(const std::vector<T>&)> onDestroy;

    BasicPool(std::function<T()> create = {}, std::function<void(T&)> onGet = {},
              std::function<void(T&)> onRelease = {},
              std::function<void(const std::vector<T>&)> onDestroyAll = {})
        : createInstanceFunction(std::move(create)),
          onGetInstance(std::move(onGet)),
          onReleaseInstance(std::move(onRelease)),
          onDestroy(std::move(onDestroyAll)) {}

    /// The most recently released free item, or a new one when none is free.
    T GetInstance() {
        T item = instances.empty() ? (createInstanceFunction ? createInstanceFunction() : T()) : Pop();
        if (onGetInstance) onGetInstance(item);
        return item;
    }

    /// Stores `item` as free. Whether it is already free or came from this pool is not checked:
    /// the caller guarantees both.
    void MakeFree(T item) {
        if (onReleaseInstance) onReleaseInstance(item);
        instances.push_back(std::move(item));
    }

    /// Hands every free item to onDestroy once (top first) and empties the pool.
    void Destroy() {
        if (onDestroy) onDestroy(std::vector<T>(instances.rbegin(), instances.rend()));
        instances.clear();
    }

private:
    T Pop() {
        T item = std::move(instances.back());
        instances.pop_back();
        return item;
    }
};

}  // namespace pool_detail
