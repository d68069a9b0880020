#include "engine/codecs/compression/ppmd/context_tree.hpp"

#include <algorithm>
#include <array>
#include <cassert>
#include <functional>
#include <utility>

// Every number in here shapes the coded data, and so belongs to the file format.

namespace kes::ppmd {
namespace {

constexpr int MaxFrequency = 124;
constexpr int MaxOnlyFrequency = 128;
constexpr int FrequencyStep = 4;

int UnitsFor(int stateCount) {
    return (stateCount + 1) / 2;
}

}  // namespace

void TContextTree::Restart() {
    FArena.Reset();
    FRoot = NewContext(SymbolCount, {}, 0);
    ContextAt(FRoot).List = {SymbolCount + 1, FArena.Allocate(UnitsFor(SymbolCount))};
    std::uint8_t symbol = 0;
    for (TState& state : StatesOf(ContextAt(FRoot))) state = {symbol++, 1, 0};

    // The data is taken to come after a run of zeros.
    TRef context = FRoot;
    for (int order = 1; order < FMaxOrder; ++order) {
        context = StatesOf(ContextAt(context)).front().Successor = NewContext(1, {0, 1, 0}, context);
    }
    FNewestPlaceholder = StatesOf(ContextAt(context)).front().Successor = NewContext(0, {}, 0);
    MoveTo(context);
    FOrderFall = 1;
}

bool TContextTree::Escape() {
    const int stateCount = LCurrent->StateCount;
    while (LCurrent->StateCount == stateCount) {
        if (LCurrent->Suffix == 0) return false;
        LCurrent = &SuffixOf(*LCurrent);
        ++FOrderFall;
    }
    return true;
}

void TContextTree::CountOnlyState() {
    LCounted = &LCurrent->Only;
    if (LCounted->Frequency < MaxOnlyFrequency) ++LCounted->Frequency;
}

void TContextTree::CountState(TState& state, bool promote) {
    LCounted = &state;
    state.Frequency += FrequencyStep;
    LCurrent->List.FrequencySum += FrequencyStep;
    if (promote && state.Frequency > LCounted[-1].Frequency) std::swap(state, *--LCounted);
    if (LCounted->Frequency > MaxFrequency) Rescale();
}

void TContextTree::Advance(int initialEscape) {
    if (FOrderFall == 0) {
        if (!IsContext(LCounted->Successor)) {
            RewardSuffix();
            LCounted->Successor = CreateSuccessors();
        }
        MoveTo(LCounted->Successor);
        return;
    }

    RewardSuffix();
    const TRef placeholder = NoteSymbol();
    TRef next = FRoot;
    if (LCounted->Successor == 0) {
        LCounted->Successor = placeholder;
    } else {
        next = IsContext(LCounted->Successor) ? TRef{LCounted->Successor} : CreateSuccessors();
        --FOrderFall;
    }
    for (TContext* context = LLongest; context != LCurrent; context = &SuffixOf(*context)) {
        // What follows a context of the highest order cannot be longer, so there it is `next` itself.
        AddSymbol(*context, FOrderFall == 0 ? next : placeholder, initialEscape);
    }
    MoveTo(next);
}

TState& TContextTree::FindState(TContext& context, std::uint8_t symbol) const {
    const std::span<TState> states = StatesOf(context);
    const auto found = std::ranges::find(states, symbol, &TState::Symbol);
    assert(found != states.end());
    return *found;
}

TRef TContextTree::NewContext(int stateCount, TState only, TRef suffix) {
    const TRef ref = FArena.AllocateContext();
    ContextAt(ref) = {static_cast<std::uint16_t>(stateCount), {only}, suffix};
    return ref;
}

/// Halves the frequencies of the current context and sorts its states by them, the counted one first. Only in a context
/// of the highest order can a state fall to 0 and go: such a context is the suffix of no other.
void TContextTree::Rescale() {
    TContext& context = *LCurrent;
    const std::span<TState> states = StatesOf(context);
    std::rotate(states.data(), LCounted, LCounted + 1);
    int escape = context.List.FrequencySum + FrequencyStep;
    states.front().Frequency += FrequencyStep;
    int sum = 0;
    int kept = 0;
    for (auto state = states.begin(); state != states.end(); ++state) {
        escape -= state->Frequency;
        state->Frequency = (state->Frequency + (FOrderFall != 0 ? 1 : 0)) / 2;
        sum += state->Frequency;
        ++(state->Frequency != 0 ? kept : escape);
        const auto place =
            std::ranges::upper_bound(states.begin(), state, state->Frequency, std::greater(), &TState::Frequency);
        std::rotate(place, state, state + 1);
    }

    const int oldUnits = UnitsFor(context.StateCount);
    context.StateCount = kept;
    if (kept == 1) {
        TState only = states.front();
        do {
            only.Frequency -= only.Frequency / 2;
            escape /= 2;
        } while (escape > 1);
        FArena.Free(context.List.States, oldUnits);
        context.Only = only;
    } else {
        context.List = {static_cast<std::uint16_t>(sum + escape - escape / 2),
                        FArena.Resize(context.List.States, oldUnits, UnitsFor(kept))};
    }
    LCounted = StatesOf(context).data();
}

/// A symbol that is still rare where it was found counts a little in the next shorter context too.
void TContextTree::RewardSuffix() {
    if (LCounted->Frequency >= MaxFrequency / 4 || LCurrent->Suffix == 0) return;
    TContext& suffix = SuffixOf(*LCurrent);
    TState* state = &FindState(suffix, LCounted->Symbol);
    if (suffix.StateCount == 1) {
        if (state->Frequency < 32) ++state->Frequency;
        return;
    }
    if (state != StatesOf(suffix).data() && state->Frequency >= state[-1].Frequency) {
        std::swap(state[0], state[-1]);
        --state;
    }
    if (state->Frequency < 108) {
        state->Frequency += 2;
        suffix.List.FrequencySum += 2;
    }
}

TRef TContextTree::NoteSymbol() {
    const TRef next = NewContext(0, {}, 0);
    ContextAt(std::exchange(FNewestPlaceholder, next)).Only = {LCounted->Symbol, 0, next};
    return next;
}

/// Puts contexts in the place of the counted state's placeholder, here and in the suffixes that share it, and returns
/// the longest of them.
TRef TContextTree::CreateSuccessors() {
    const TRef placeholder = LCounted->Successor;
    std::array<TState*, MaxModelOrder> waiting;
    int waitingCount = 0;
    if (FOrderFall != 0) waiting[waitingCount++] = LCounted;
    TRef longest = FRoot;
    for (TContext* context = LCurrent; context->Suffix != 0;) {
        context = &SuffixOf(*context);
        TState& state = FindState(*context, LCounted->Symbol);
        if (state.Successor != placeholder) {
            longest = state.Successor;
            break;
        }
        waiting[waitingCount++] = &state;
    }
    if (waitingCount == 0) return longest;

    TState only = ContextAt(placeholder).Only;
    only.Frequency = InheritedFrequency(ContextAt(longest), only.Symbol);
    while (waitingCount > 0) longest = waiting[--waitingCount]->Successor = NewContext(1, only, longest);
    return longest;
}

/// The frequency with which a symbol starts in a new context, by its weight in the `context` below.
int TContextTree::InheritedFrequency(TContext& context, std::uint8_t symbol) const {
    const int frequency = FindState(context, symbol).Frequency;
    if (context.StateCount == 1) return frequency;
    const int own = frequency - 1;
    const int others = context.List.FrequencySum - context.StateCount - own;
    return 1 + (2 * own <= others ? 5 * own > others : (2 * own + 3 * others - 1) / (2 * others));
}

/// Adds the counted symbol to a context that escaped, with a frequency that follows its weight where it was found.
void TContextTree::AddSymbol(TContext& context, TRef successor, int initialEscape) {
    const int foundCount = LCurrent->StateCount;
    const int count = context.StateCount;
    int sum = 0;
    if (count == 1) {
        TState only = context.Only;
        only.Frequency = only.Frequency < 30 ? 2 * only.Frequency : MaxFrequency - FrequencyStep;
        context.List = {0, FArena.Allocate(1)};
        FArena.At<TState>(context.List.States) = only;
        sum = only.Frequency + initialEscape + (foundCount > 3);
    } else {
        context.List.States = FArena.Resize(context.List.States, UnitsFor(count), UnitsFor(count + 1));
        sum = context.List.FrequencySum;
        sum += 2 * (4 * count <= foundCount && sum <= 8 * count) + (2 * count < foundCount);
    }

    const int weight = 2 * LCounted->Frequency * (sum + 6);
    const int total = sum + LCurrent->List.FrequencySum - foundCount - LCounted->Frequency + 1;
    const int frequency = weight < 6 * total
                              ? 1 + (weight > total) + (weight >= 4 * total)
                              : 4 + (weight >= 9 * total) + (weight >= 12 * total) + (weight >= 15 * total);
    context.List.FrequencySum = sum + std::max(frequency, 3);
    ++context.StateCount;
    StatesOf(context).back() = {LCounted->Symbol, static_cast<std::uint8_t>(frequency), successor};
}

}  // namespace kes::ppmd
