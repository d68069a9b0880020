#include "engine/sql/statements/join_order.hpp"

#include <algorithm>
#include <numeric>

namespace kes {
namespace {

constexpr double HarmlessProduct = 10'000;

std::vector<int> LinkedOrder(int itemCount, const std::vector<std::pair<int, int>>& links) {
    enum class TState : std::uint8_t { Apart, Linked, Joined };
    std::vector<TState> states(itemCount, TState::Apart);
    std::vector<int> order;
    while (std::ssize(order) < itemCount) {
        auto next = std::ranges::find(states, TState::Linked);
        if (next == states.end()) next = std::ranges::find(states, TState::Apart);
        *next = TState::Joined;
        order.push_back(static_cast<int>(next - states.begin()));
        for (const auto& [a, b] : links) {
            if (a == order.back() && states[b] == TState::Apart) states[b] = TState::Linked;
            if (b == order.back() && states[a] == TState::Apart) states[a] = TState::Linked;
        }
    }
    return order;
}

}  // namespace

std::vector<int> ChooseJoinOrder(int itemCount, const std::vector<std::pair<int, int>>& links,
                                 const std::function<double(int item)>& rowCountOf) {
    std::vector<int> written(itemCount);
    std::iota(written.begin(), written.end(), 0);
    std::vector<int> linked = LinkedOrder(itemCount, links);
    if (linked == written) return written;

    // The last item that is multiplied with those before it ends the largest product.
    const auto isLinkedToEarlier = [&](int item) {
        return std::ranges::any_of(links,
                                   [item](const auto& link) { return std::max(link.first, link.second) == item; });
    };
    int last = itemCount - 1;
    while (isLinkedToEarlier(last)) --last;
    double product = 1;
    for (int item = 0; item <= last; ++item) product *= std::max(1.0, rowCountOf(item));
    return product > HarmlessProduct ? linked : written;
}

}  // namespace kes
