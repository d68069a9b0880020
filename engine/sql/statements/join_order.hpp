#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace kes {

/// The order in which to join the items of a FROM list, which are numbered from 0. `links` are the pairs of items that
/// WHERE sets equal in some column.
///
/// That is the order of the list, unless it multiplies out many rows which a later item would have matched up. Then
/// each next item is the first that is linked to those before it. `rowCountOf` is asked only in such a doubtful case.
std::vector<int> ChooseJoinOrder(int itemCount, const std::vector<std::pair<int, int>>& links,
                                 const std::function<double(int item)>& rowCountOf);

}  // namespace kes
