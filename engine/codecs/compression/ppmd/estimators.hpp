#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

// How likely an escape is cannot be learnt from one context alone, so contexts that look alike share an estimator.
// Every number in here belongs to the file format.

namespace kes::ppmd {

/// The probability that a context of one state is right.
class TBinaryEstimator {
public:
    static constexpr std::uint32_t Total = 1 << 14;

    TBinaryEstimator() = default;
    explicit TBinaryEstimator(int probability) : FProbability(probability) {}

    std::uint32_t HitFrequency() const { return FProbability; }
    void Hit() { FProbability += 128 - Step(); }
    void Miss() { FProbability -= Step(); }

    /// The escape frequency for a context that gets its second state after a miss.
    int InitialEscape() const {
        static constexpr std::uint8_t escapes[] = {25, 14, 9, 7, 5, 5, 4, 4, 4, 3, 3, 3, 2, 2, 2, 2};
        return escapes[FProbability >> 10];
    }

private:
    int Step() const { return (FProbability + 32) >> 7; }

    std::uint16_t FProbability = 0;
};

/// The escape frequency of a context that is entered after an escape: a running mean that slows down as it matures.
class TEscapeEstimator {
public:
    TEscapeEstimator() = default;
    explicit TEscapeEstimator(int frequency) : FSum(frequency << InitialShift) {}

    std::uint32_t TakeFrequency() {
        const std::uint32_t mean = FSum >> FShift;
        FSum -= mean;
        return std::max(mean % 1024, 1U);
    }

    void SymbolFound() {
        if (FShift == MaxShift || --FCount != 0) return;
        FSum *= 2;
        FCount = 3 << FShift++;
    }
    void Escaped(std::uint32_t total) { FSum += total; }

private:
    static constexpr int InitialShift = 3;
    static constexpr int MaxShift = 7;

    std::uint16_t FSum = 0;
    std::uint8_t FShift = InitialShift;
    std::uint8_t FCount = 3;
};

/// All the estimators of a model, and the choice among them.
class TEstimators {
public:
    TEstimators() {
        constexpr int initialMisses[] = {0x3CDD, 0x1F3F, 0x59BF, 0x48F3, 0x5FFB, 0x5545, 0x63D1, 0x5D9D,
                                         0x64A1, 0x5ABC, 0x6632, 0x6051, 0x68F6, 0x549B, 0x6BCA, 0x3AB0};
        for (int row = 0; row < std::ssize(FBinary); ++row) {
            std::ranges::transform(initialMisses, FBinary[row].begin(), [row](int misses) {
                return TBinaryEstimator(int{TBinaryEstimator::Total} - misses / (row + 2));
            });
        }
        for (int row = 0; row < std::ssize(FEscape); ++row) FEscape[row].fill(TEscapeEstimator(4 * row + 10));
    }

    TBinaryEstimator& Binary(int frequency, int suffixStateCount, bool lastWasPredicted) {
        const int column = suffixStateCount <= 6 ? 2 * (suffixStateCount - 1) : suffixStateCount <= 50 ? 12 : 14;
        return FBinary[frequency - 1][column + lastWasPredicted];
    }

    TEscapeEstimator& Escape(int stateCount, int maskedCount, int frequencySum, int suffixStateCount) {
        const int open = stateCount - maskedCount;
        const int n = open - 1;
        const int row = n < 4 ? n : n < 12 ? 4 + (n - 4) / 2 : n < 44 ? 8 + (n - 12) / 4 : 16 + (n - 44) / 8;
        return FEscape[row][(open < suffixStateCount - stateCount) + 2 * (frequencySum < 11 * stateCount) +
                            4 * (maskedCount > open)];
    }

private:
    std::array<std::array<TBinaryEstimator, 16>, 128> FBinary;
    std::array<std::array<TEscapeEstimator, 8>, 43> FEscape;
};

}  // namespace kes::ppmd
