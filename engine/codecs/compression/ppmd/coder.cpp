#include "engine/codecs/compression/ppmd/coder.hpp"

#include <array>

#include "engine/codecs/compression/ppmd/context_tree.hpp"
#include "engine/codecs/compression/ppmd/estimators.hpp"
#include "engine/codecs/compression/ppmd/range_coder.hpp"

namespace kes {

using platform::TBytes;
using platform::TByteVector;

namespace ppmd {
namespace {

constexpr std::size_t HeaderSize = 4;
constexpr std::uint32_t Variant = 'G' - 'A';
constexpr int EndSymbol = -1;

// Encoding and decoding walk the model in the same way. They differ only in how they know which state is the one: a
// chooser is told the total with Begin, is asked about the states in turn, and is told the outcome with Narrow.

class TSymbolEncoder : public TRangeEncoder {
public:
    using TRangeEncoder::TRangeEncoder;

    void Begin(std::uint32_t total) { Divide(total); }
    bool Chooses(const TState& state, std::uint32_t /*end*/) const { return state.Symbol == Symbol; }

    int Symbol = EndSymbol;
};

class TSymbolDecoder : public TRangeDecoder {
public:
    using TRangeDecoder::TRangeDecoder;

    void Begin(std::uint32_t total) { FCount = Divide(total); }
    bool Chooses(const TState& /*state*/, std::uint32_t end) const { return FCount < end; }

private:
    std::uint32_t FCount = 0;
};

/// The symbols that longer contexts have offered in vain, and that shorter ones therefore leave out.
class TSymbolMask {
public:
    bool Contains(const TState& state) const { return FMarks[state.Symbol] == FGeneration; }
    int Count() const { return FCount; }

    /// `states` includes those that are in the mask already.
    void Cover(std::span<const TState> states) {
        for (const TState& state : states) FMarks[state.Symbol] = FGeneration;
        FCount = static_cast<int>(states.size());
    }

    void Clear() {
        FCount = 0;
        if (++FGeneration == 0) *this = {};
    }

private:
    std::array<std::uint8_t, SymbolCount> FMarks{};
    std::uint8_t FGeneration = 1;
    int FCount = 0;
};

/// Turns the frequencies of the context tree into choices of a range coder.
template <class TChooser>
class TModel {
public:
    TModel(TPPMdParameters parameters, TChooser& chooser)
        : LChooser(chooser), FTree(parameters.MaxOrder, parameters.MemoryMB) {}

    /// Codes one symbol, learns from it and returns it.
    int CodeSymbol() {
        std::optional<std::uint8_t> symbol = FTree.Current().StateCount == 1 ? CodeOnlyState() : CodeAllStates();
        if (!symbol) {
            while (!symbol && FTree.Escape()) symbol = CodeUnmaskedStates();
            if (!symbol) return EndSymbol;
            FMask.Clear();
        }
        try {
            FTree.Advance(FInitialEscape);
        } catch (const EArenaFull&) {
            FTree.Restart();
            FEstimators = {};
            FLastWasPredicted = false;
        }
        return *symbol;
    }

private:
    // Each of these codes one choice in the current context, and gives nothing for an escape.

    std::optional<std::uint8_t> CodeOnlyState() {
        TContext& context = FTree.Current();
        TBinaryEstimator& estimator =
            FEstimators.Binary(context.Only.Frequency, FTree.SuffixOf(context).StateCount, FLastWasPredicted);
        const std::uint32_t hit = estimator.HitFrequency();
        LChooser.Begin(TBinaryEstimator::Total);
        FLastWasPredicted = LChooser.Chooses(context.Only, hit);
        if (FLastWasPredicted) {
            LChooser.Narrow(0, hit);
            estimator.Hit();
            FTree.CountOnlyState();
            return context.Only.Symbol;
        }
        CodeEscape(hit, TBinaryEstimator::Total);
        estimator.Miss();
        FInitialEscape = estimator.InitialEscape();
        return std::nullopt;
    }

    std::optional<std::uint8_t> CodeAllStates() {
        const std::uint32_t total = FTree.Current().List.FrequencySum;
        LChooser.Begin(total);
        std::uint32_t below = 0;
        for (TState& state : FTree.StatesOf(FTree.Current())) {
            if (LChooser.Chooses(state, below + state.Frequency)) {
                FLastWasPredicted = below == 0 && 2U * state.Frequency > total;
                return CodeState(state, below, below != 0);
            }
            below += state.Frequency;
        }
        FLastWasPredicted = false;
        CodeEscape(below, total);
        return std::nullopt;
    }

    std::optional<std::uint8_t> CodeUnmaskedStates() {
        const std::span<TState> states = FTree.StatesOf(FTree.Current());
        TEscapeEstimator* const estimator = EscapeEstimator();
        std::uint32_t total = estimator != nullptr ? estimator->TakeFrequency() : 1;
        for (const TState& state : states) total += FMask.Contains(state) ? 0 : state.Frequency;
        LChooser.Begin(total);
        std::uint32_t below = 0;
        for (TState& state : states) {
            if (FMask.Contains(state)) continue;
            if (LChooser.Chooses(state, below + state.Frequency)) {
                if (estimator != nullptr) estimator->SymbolFound();
                return CodeState(state, below, false);
            }
            below += state.Frequency;
        }
        if (estimator != nullptr) estimator->Escaped(total);
        CodeEscape(below, total);
        return std::nullopt;
    }

    /// None for a context that knows every symbol, since only the end escapes from it.
    TEscapeEstimator* EscapeEstimator() {
        const TContext& context = FTree.Current();
        if (context.StateCount == SymbolCount) return nullptr;
        return &FEstimators.Escape(context.StateCount, FMask.Count(), context.List.FrequencySum,
                                   FTree.SuffixOf(context).StateCount);
    }

    std::uint8_t CodeState(TState& state, std::uint32_t below, bool promote) {
        const std::uint8_t symbol = state.Symbol;  // counting may move the state
        LChooser.Narrow(below, state.Frequency);
        FTree.CountState(state, promote);
        return symbol;
    }

    void CodeEscape(std::uint32_t below, std::uint32_t total) {
        LChooser.Narrow(below, total - below);
        FMask.Cover(FTree.StatesOf(FTree.Current()));
    }

    TChooser& LChooser;
    TContextTree FTree;
    TEstimators FEstimators;
    TSymbolMask FMask;
    /// Whether the last symbol was the one that its first context thought likelier than all else.
    bool FLastWasPredicted = false;
    int FInitialEscape = 0;
};

}  // namespace
}  // namespace ppmd

std::optional<TByteVector> PPMdEncodeBuffer(TBytes input, TPPMdParameters parameters) {
    TByteVector output(ppmd::HeaderSize);
    platform::Store<std::uint32_t>(output, 0,
                                   (parameters.MaxOrder - 1) | (parameters.MemoryMB - 1) << 4 | ppmd::Variant << 12);
    try {
        ppmd::TSymbolEncoder encoder(output);
        ppmd::TModel model(parameters, encoder);
        for (const std::byte b : input) {
            encoder.Symbol = std::to_integer<int>(b);
            model.CodeSymbol();
        }
        encoder.Symbol = ppmd::EndSymbol;
        model.CodeSymbol();
        encoder.Flush();
        return output;
    } catch (const ppmd::ERangeCoderError&) {
        return std::nullopt;
    }
}

std::optional<TByteVector> PPMdDecodeBuffer(TBytes input, std::size_t maxSize, int maxMemoryMB) {
    if (input.size() < ppmd::HeaderSize) return std::nullopt;
    const auto header = platform::Load<std::uint32_t>(input);
    const TPPMdParameters parameters = {static_cast<int>(header & 0xF) + 1, static_cast<int>(header >> 4 & 0xFF) + 1};
    if (header >> 12 != ppmd::Variant || parameters.MemoryMB > maxMemoryMB) return std::nullopt;
    try {
        ppmd::TSymbolDecoder decoder(input.subspan(ppmd::HeaderSize));
        ppmd::TModel model(parameters, decoder);
        TByteVector output;
        for (int symbol = model.CodeSymbol(); symbol != ppmd::EndSymbol; symbol = model.CodeSymbol()) {
            if (output.size() == maxSize) return std::nullopt;
            output.push_back(static_cast<std::byte>(symbol));
        }
        return output;
    } catch (const ppmd::ERangeCoderError&) {
        return std::nullopt;
    }
}

}  // namespace kes
