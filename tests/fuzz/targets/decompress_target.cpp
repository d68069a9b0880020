// The input says what a BLOB's descriptor would, and then has the stored bytes:
//
//     offset  size
//          0     1  bits 0-1 the algorithm, bits 2-3 the TForm, bits 4-7 the mode
//          1     4  the size of the buffer or of a block
//          5     1  the number of blocks

#include <array>
#include <stdexcept>

#include "engine/codecs/compression/buffer_compression.hpp"
#include "engine/codecs/streams/compressed_blob_stream.hpp"
#include "tests/fuzz/targets/fuzz_target.hpp"
#include "tests/support/files.hpp"

namespace test {
namespace {

using kes::TKESBLOBDescriptor;
using platform::BytesOf;
using platform::TBytes;

constexpr std::size_t HeaderSize = 6;
constexpr std::size_t MaxInputSize = 4096;

enum class TForm : std::uint8_t { Buffer, Plain, Chain, ChainToRepair };

std::string MakeInput(TForm form, const TKESBLOBDescriptor& descriptor, TBytes stored) {
    std::array<std::byte, HeaderSize> header{};
    platform::Store<std::uint8_t>(
        header, 0, descriptor.CompressionAlgorithm | static_cast<int>(form) << 2 | descriptor.CompressionMode << 4);
    platform::Store<std::int32_t>(header, 1, descriptor.BlockSize);
    platform::Store<std::int8_t>(header, 5, static_cast<std::int8_t>(descriptor.NumBlocks));
    return std::string(platform::CharsOf(header)) += platform::CharsOf(stored);
}

/// False when the bytes do not decompress.
bool Decompress(const TKESBLOBDescriptor& descriptor, TBytes stored) {
    const auto plain = kes::DecompressBuffer(descriptor.CompressionAlgorithm, stored, descriptor.BlockSize);
    if (plain && std::ssize(*plain) > descriptor.BlockSize) throw std::logic_error("More bytes than were allowed");
    return plain.has_value();
}

/// False when the bytes do not compress.
bool CompressAndDecompress(const TKESBLOBDescriptor& descriptor, TBytes plain) {
    const auto stored = kes::CompressBuffer(descriptor.CompressionAlgorithm, descriptor.CompressionMode, plain);
    if (!stored) return false;
    if (kes::DecompressBuffer(descriptor.CompressionAlgorithm, *stored, std::ssize(plain)) !=
        platform::TByteVector(plain.begin(), plain.end())) {
        throw std::logic_error("The bytes did not come back");
    }
    return true;
}

int UseChain(const TKESBLOBDescriptor& descriptor, TBytes stored, kes::TKESBLOBStart start) {
    TAttempts attempt;
    attempt([&] {
        platform::TMemoryStream stream(stored);
        kes::TKESCompressedBLOBStream value(stream, descriptor, start);
        attempt([&] { value.ReadAll(); });
        value.Seek(0, platform::soEnd);
        attempt([&] { value.WriteBuffer(BytesOf(std::string_view("more"))); });
        value.SetSize(value.Size() / 2);
        value.BLOBDescriptor();
    });
    return attempt.RefusedCount;
}

class TDecompressTarget final : public TFuzzTarget {
public:
    std::vector<std::string> Seeds() override {
        const std::string text =
            "abracadabra, abrakadabra, " + Noise(60) + std::string(300, 'a') + Noise(60) + "cadabra";
        std::vector<std::string> seeds;
        for (const auto algorithm : {kes::acaZLIB, kes::acaBZIP, kes::acaPPM}) {
            for (const std::uint8_t mode : {1, 4}) {
                TKESBLOBDescriptor descriptor = {.BlockSize = static_cast<std::int32_t>(text.size()),
                                                 .CompressionAlgorithm = algorithm,
                                                 .CompressionMode = mode};
                seeds.push_back(MakeInput(TForm::Plain, descriptor, BytesOf(text)));
                seeds.push_back(
                    MakeInput(TForm::Buffer, descriptor, *kes::CompressBuffer(algorithm, mode, BytesOf(text))));

                descriptor.BlockSize = 200;
                platform::TMemoryStream stream;
                kes::TKESCompressedBLOBStream value(stream, descriptor, kes::TKESBLOBStart::Create);
                value.WriteBuffer(BytesOf(text));
                descriptor = value.BLOBDescriptor();
                seeds.push_back(MakeInput(mode == 1 ? TForm::Chain : TForm::ChainToRepair, descriptor, stream.Bytes()));
            }
        }
        return seeds;
    }

    std::string Mutate(std::string input, TMutator& mutator) override {
        return mutator.ChangeBlindly(std::move(input), MaxInputSize);
    }

    int Run(std::string_view input) override {
        if (input.size() < HeaderSize) return 0;
        const auto kind = platform::Load<std::uint8_t>(BytesOf(input), 0);
        const TKESBLOBDescriptor descriptor = {.BlockSize = platform::Load<std::int32_t>(BytesOf(input), 1),
                                               .NumBlocks = platform::Load<std::int8_t>(BytesOf(input), 5),
                                               .CompressionAlgorithm = kes::TKESCompressionAlgorithm(kind & 3),
                                               .CompressionMode = static_cast<std::uint8_t>(kind >> 4)};
        const TBytes bytes = BytesOf(input).subspan(HeaderSize);
        switch (static_cast<TForm>(kind >> 2 & 3)) {
            case TForm::Buffer: return Decompress(descriptor, bytes) ? 0 : 1;
            case TForm::Plain: return CompressAndDecompress(descriptor, bytes) ? 0 : 1;
            case TForm::Chain: return UseChain(descriptor, bytes, kes::TKESBLOBStart::Open);
            default: return UseChain(descriptor, bytes, kes::TKESBLOBStart::Repair);
        }
    }
};

}  // namespace

std::unique_ptr<TFuzzTarget> MakeDecompressTarget() {
    return std::make_unique<TDecompressTarget>();
}

}  // namespace test
