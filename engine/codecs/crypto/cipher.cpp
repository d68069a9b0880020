#include "engine/codecs/crypto/cipher.hpp"

#include <algorithm>
#include <cassert>

#include "engine/codecs/crypto/digests.hpp"
#include "engine/codecs/crypto/string_format.hpp"
#include "platform/base/format.hpp"
#include "platform/base/scope.hpp"

namespace kes {

using platform::TBytes;
using platform::TMutableBytes;

namespace {

void CopyBytes(TBytes source, TMutableBytes target) {
    std::memmove(target.data(), source.data(), target.size());
}

bool IsMACMode(TCipherMode mode) {
    return mode >= cmCTSMAC;
}

}  // namespace

TCipher::TCipher(const TCipherInfo& info) : FInfo(info) {
    FVector.fill(std::byte{0xFF});
    Done();
}

TCipher::~TCipher() {
    WipeBytes(FVector);
    WipeBytes(FFeedback);
}

void TCipher::Protect() {
    FInitialized = false;
    FHasHashKey = false;
    WipeKey();
    FVector.fill(std::byte{0xFF});
    Done();
}

void TCipher::Init(TBytes key, std::optional<TBytes> vector) {
    assert(!vector || vector->size() == BufSize());
    Protect();
    if (FStrictKeySize && key.size() > KeySize()) {
        throw ECipherException(
            ECipherException::InvalidKeySize,
            platform::Format("Length from Encryptionkey is invalid.\r\nKeysize for %s must be to %d-%d bytes",
                             ClassName(), 0, KeySize()));
    }
    ExpandKey(key.first(std::min(key.size(), KeySize())));
    if (vector) {
        CopyBytes(*vector, BlockOf(FVector));
    } else {
        EncodeBlock(BlockOf(FVector));
    }
    Done();
    FInitialized = true;
}

void TCipher::InitKey(TBytes password, std::optional<TBytes> vector) {
    const std::unique_ptr<THash> hash = FHashClass != nullptr ? FHashClass() : HashClassOf<THash_RipeMD256>();
    hash->Calc(password);
    hash->Done();
    const TBytes digest = hash->DigestKey();
    Init(digest.first(std::min(digest.size(), KeySize())), vector);
    FHasHashKey = true;
}

void TCipher::EncodeBuffer(TBytes source, TMutableBytes target) {
    Code(source, target, TDirection::Encode);
}

void TCipher::DecodeBuffer(TBytes source, TMutableBytes target) {
    Code(source, target, IsMACMode(FMode) ? TDirection::Encode : TDirection::Decode);
}

bool TCipher::SelfTest() {
    const platform::TScopedValue mode(FMode, cmCTS);
    const platform::TScopedValue strictKeySize(FStrictKeySize, false);
    Init(platform::BytesOf(ClassName()));
    platform::TByteVector data(KnownAnswerInput().size());
    EncodeBuffer(KnownAnswerInput(), data);
    const bool encodes = TStringFormat_HEXL().StrTo(data) == FInfo.KnownAnswer;
    Done();
    DecodeBuffer(data, data);
    Protect();
    return encodes && std::ranges::equal(data, KnownAnswerInput());
}

void TCipher::EncodeCTSBlocks(TBytes source, TMutableBytes target, TMutableBytes feedback) const {
    for (std::size_t offset = 0; offset < source.size(); offset += BufSize()) {
        const TMutableBytes block = target.subspan(offset, BufSize());
        XorBytes(source.subspan(offset), feedback, block);
        EncodeBlock(block);
        XorBytes(feedback, block, feedback);
    }
}

void TCipher::DecodeCTSBlocks(TBytes source, TMutableBytes target, TMutableBytes feedback) const {
    TBlock work;
    const TMutableBytes block = BlockOf(work);
    for (std::size_t offset = 0; offset < source.size(); offset += BufSize()) {
        CopyBytes(source.subspan(offset), block);
        DecodeBlock(block);
        XorBytes(block, feedback, block);
        XorBytes(feedback, source.subspan(offset), feedback);
        CopyBytes(block, target.subspan(offset, BufSize()));
    }
}

void TCipher::CodeBegin(TPAction action) {
    CheckInitialized();
    CodeEnd(action);
}

void TCipher::CodeChunk(TMutableBytes chunk, TPAction action) {
    if (action == paDecode) {
        DecodeBuffer(chunk, chunk);
    } else {
        EncodeBuffer(chunk, chunk);
    }
}

void TCipher::CodeEnd(TPAction action) noexcept {
    if (action == paWipe) {
        RandomFillBytes(TimeSeed(), BlockOf(FFeedback));
    } else if (action != paCalc) {
        Done();
    }
}

void TCipher::CheckInitialized() const {
    if (FInitialized) return;
    throw ECipherException(ECipherException::NotInitialized,
                           platform::Format("%s is not initialized call Init() or InitKey() before.", ClassName()));
}

void TCipher::Code(TBytes source, TMutableBytes target, TDirection direction) {
    assert(source.size() == target.size());
    CheckInitialized();
    if (FMode == cmCFB || FMode == cmOFB || FMode == cmCFBMAC) {
        CodeBytes(source, target, direction);
        return;
    }
    const std::size_t whole = source.size() - source.size() % BufSize();
    if (FMode != cmCTS) {
        CodeBlocks(source.first(whole), target, direction);
    } else if (direction == TDirection::Encode) {
        EncodeCTSBlocks(source.first(whole), target, BlockOf(FFeedback));
    } else {
        DecodeCTSBlocks(source.first(whole), target, BlockOf(FFeedback));
    }
    if (whole < source.size()) CodeTail(source.subspan(whole), target.subspan(whole));
}

void TCipher::CodeBlocks(TBytes source, TMutableBytes target, TDirection direction) {
    const TMutableBytes feedback = BlockOf(FFeedback);
    const bool chained = FMode != cmECB;
    TBlock work;
    const TMutableBytes block = BlockOf(work);
    for (std::size_t offset = 0; offset < source.size(); offset += BufSize()) {
        const TBytes input = source.subspan(offset, BufSize());
        CopyBytes(input, block);
        if (direction == TDirection::Encode) {
            if (chained) XorBytes(block, feedback, block);
            EncodeBlock(block);
        } else {
            DecodeBlock(block);
            if (chained) XorBytes(block, feedback, block);
        }
        const TBytes enciphered = direction == TDirection::Encode ? block : input;
        if (FMode == cmCTSMAC) {
            XorBytes(feedback, enciphered, feedback);
        } else if (chained) {
            CopyBytes(enciphered, feedback);
        }
        if (!IsMACMode(FMode)) CopyBytes(block, target.subspan(offset, BufSize()));
    }
}

void TCipher::CodeTail(TBytes source, TMutableBytes target) {
    const TBlock keyStream = KeyStream();
    if (!IsMACMode(FMode)) XorBytes(source, keyStream, target);
    XorBytes(FFeedback, keyStream, BlockOf(FFeedback));
}

void TCipher::CodeBytes(TBytes source, TMutableBytes target, TDirection direction) {
    const TMutableBytes feedback = BlockOf(FFeedback);
    for (std::size_t i = 0; i < source.size(); ++i) {
        const std::byte key = KeyStream().front();
        const std::byte output = source[i] ^ key;
        const std::byte enciphered = direction == TDirection::Encode ? output : source[i];
        CopyBytes(feedback.subspan(1), feedback.first(feedback.size() - 1));
        feedback.back() = FMode == cmOFB ? key : enciphered;
        if (!IsMACMode(FMode)) target[i] = output;
    }
}

TCipher::TBlock TCipher::KeyStream() const {
    TBlock block = FFeedback;
    EncodeBlock(BlockOf(block));
    return block;
}

}  // namespace kes
