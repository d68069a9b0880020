#pragma once

#include <cstdint>
#include <exception>

#include "platform/base/bytes.hpp"

// A range coder without carries. To code a choice, call Divide with the sum of all frequencies, and then Narrow with
// the frequency of the one chosen and the sum of those before it.

namespace kes::ppmd {

/// The coder cannot go on; when decoding, the data is damaged.
class ERangeCoderError : public std::exception {};

/// The interval, which both directions move in step.
class TRangeCoder {
public:
    void Divide(std::uint32_t total) {
        FRange /= total;
        if (FRange == 0) throw ERangeCoderError();
    }

protected:
    /// Calls `shiftOut` for every byte that is settled.
    template <class TShiftOut>
    void NarrowInterval(std::uint32_t below, std::uint32_t frequency, TShiftOut shiftOut) {
        constexpr std::uint32_t top = 1 << 24;
        constexpr std::uint32_t bottom = 1 << 15;
        FLow += below * FRange;
        FRange *= frequency;
        for (;;) {
            if ((FLow ^ (FLow + FRange)) >= top) {
                if (FRange >= bottom) return;
                // Too narrow, yet across a byte boundary: give up the part above it.
                FRange = -FLow & (bottom - 1);
            }
            shiftOut();
            FLow <<= 8;
            FRange <<= 8;
        }
    }

    std::uint32_t FLow = 0;
    std::uint32_t FRange = 0xFFFFFFFF;
};

class TRangeEncoder : public TRangeCoder {
public:
    explicit TRangeEncoder(platform::TByteVector& output) : LOutput(output) {}

    void Narrow(std::uint32_t below, std::uint32_t frequency) {
        NarrowInterval(below, frequency, [this] { WriteTopByte(); });
    }

    void Flush() {
        for (int i = 0; i < 4; ++i, FLow <<= 8) WriteTopByte();
    }

private:
    void WriteTopByte() { LOutput.push_back(static_cast<std::byte>(FLow >> 24)); }

    platform::TByteVector& LOutput;
};

class TRangeDecoder : public TRangeCoder {
public:
    explicit TRangeDecoder(platform::TBytes input) : FInput(input) {
        for (int i = 0; i < 4; ++i) ReadByte();
    }

    /// Returns where among the `total` the choice lies.
    std::uint32_t Divide(std::uint32_t total) {
        TRangeCoder::Divide(total);
        const std::uint32_t count = (FCode - FLow) / FRange;
        if (count >= total) throw ERangeCoderError();
        return count;
    }

    void Narrow(std::uint32_t below, std::uint32_t frequency) {
        NarrowInterval(below, frequency, [this] { ReadByte(); });
    }

private:
    /// Beyond the end come one bits, but only until nothing of the input is left in the code.
    void ReadByte() {
        if (FPosition >= FInput.size() + sizeof FCode) throw ERangeCoderError();
        FCode = FCode << 8 | (FPosition < FInput.size() ? std::to_integer<std::uint32_t>(FInput[FPosition]) : 0xFF);
        ++FPosition;
    }

    platform::TBytes FInput;
    std::size_t FPosition = 0;
    std::uint32_t FCode = 0;
};

}  // namespace kes::ppmd
