#pragma once

#include <cstdint>
#include <span>

#include "engine/codecs/compression/ppmd/arena.hpp"

namespace kes::ppmd {

inline constexpr int SymbolCount = 256;
inline constexpr int MaxModelOrder = 16;

/// A TRef that needs only the alignment of 16 bits.
class TPackedRef {
public:
    TPackedRef() = default;
    TPackedRef(TRef ref) : FLow(ref), FHigh(ref >> 16) {}
    operator TRef() const { return TRef{FHigh} << 16 | FLow; }

private:
    std::uint16_t FLow;
    std::uint16_t FHigh;
};

/// A symbol that was seen in a context.
struct TState {
    std::uint8_t Symbol;
    std::uint8_t Frequency;
    /// The context that holds after the symbol, or a placeholder for it. None for a symbol that has not occurred yet.
    TPackedRef Successor;
};

struct TStateList {
    /// The frequencies of the states, plus that of the escape.
    std::uint16_t FrequencySum;
    TPackedRef States;
};

/// The symbols that have followed a certain run of symbols, whose length is the order. Each of them is in the suffix
/// too.
///
/// A run that has occurred only once has just a placeholder: a context without states, shared by all orders, whose Only
/// notes the symbol that came next and the placeholder after that. The contexts are made when the run occurs again.
struct TContext {
    std::uint16_t StateCount;
    union {
        /// For up to one state.
        TState Only;
        TStateList List;
    };
    /// The context that is one symbol shorter. None at order 0.
    TRef Suffix;
};

static_assert(sizeof(TContext) == TArena::UnitSize && 2 * sizeof(TState) == TArena::UnitSize);

/// The contexts of the model, the place that the data has reached in them, and the rules by which they learn.
///
/// A symbol is looked for in the current context and, after each Escape, in a shorter one. Then one of the Count
/// functions rewards its state, and Advance moves on.
class TContextTree {
public:
    TContextTree(int maxOrder, int megabytes) : FArena(megabytes), FMaxOrder(maxOrder) { Restart(); }

    /// Forgets everything.
    void Restart();

    TContext& Current() const { return *LCurrent; }
    TContext& SuffixOf(const TContext& context) const { return ContextAt(context.Suffix); }
    std::span<TState> StatesOf(TContext& context) const {
        return {context.StateCount == 1 ? &context.Only : &FArena.At<TState>(context.List.States), context.StateCount};
    }

    /// Goes to the first suffix that knows more symbols than the current context. False when there is none.
    bool Escape();

    /// For the only state of the current context.
    void CountOnlyState();
    /// For one of several states. With `promote` it moves up a place once it outweighs its neighbour.
    void CountState(TState& state, bool promote);

    /// Teaches the counted symbol to the contexts that escaped, and goes to the context that follows it. A context of
    /// one state takes `initialEscape` as its escape frequency. After EArenaFull the tree must be restarted.
    void Advance(int initialEscape);

private:
    TContext& ContextAt(TRef ref) const { return FArena.At<TContext>(ref); }
    bool IsContext(TRef ref) const { return ref != 0 && ContextAt(ref).StateCount != 0; }
    TState& FindState(TContext& context, std::uint8_t symbol) const;
    TRef NewContext(int stateCount, TState only, TRef suffix);

    void Rescale();
    void RewardSuffix();
    /// Notes the counted symbol in the newest placeholder and returns the one after it.
    TRef NoteSymbol();
    TRef CreateSuccessors();
    int InheritedFrequency(TContext& context, std::uint8_t symbol) const;
    void AddSymbol(TContext& context, TRef successor, int initialEscape);
    void MoveTo(TRef context) { LCurrent = LLongest = &ContextAt(context); }

    TArena FArena;
    const int FMaxOrder;
    TRef FRoot = 0;
    /// The placeholder that waits for the next symbol.
    TRef FNewestPlaceholder = 0;
    /// Where the search for this symbol began, and where it has come to.
    TContext* LLongest = nullptr;
    TContext* LCurrent = nullptr;
    TState* LCounted = nullptr;
    /// How far the order of the current context lies below the highest.
    int FOrderFall = 0;
};

}  // namespace kes::ppmd
