// Game copy of the generic pool: free items of any type, reused last in, first out, with no
// maximum size, no pre-filling and no shrinking. See pool_detail::BasicPool for the operations.
#pragma once

#include "game/common/detail/BasicPool.h"

template <class T>
class Pool : public pool_detail::BasicPool<T> {
public:
    using pool_detail::BasicPool<T>::BasicPool;
};
