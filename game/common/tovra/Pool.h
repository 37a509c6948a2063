// Library copy of the generic pool, identical in behaviour to the game copy (::Pool<T>) but an
// independent class. See pool_detail::BasicPool for the operations.
#pragma once

#include "game/common/detail/BasicPool.h"

namespace Tovra {

template <class T>
class Pool : public pool_detail::BasicPool<T> {
public:
    using pool_detail::BasicPool<T>::BasicPool;
};

}  // namespace Tovra
