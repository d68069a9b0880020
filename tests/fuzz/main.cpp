// kes-fuzz: the targets behind libFuzzer, which supplies main() and leaves arguments with two dashes to us.
//
//     kes-fuzz --TARGET [libFuzzer's options] FOLDER    fuzzes; the seeds and the inputs worth keeping go to FOLDER
//     kes-fuzz --TARGET FILE                            runs the input that a finding has left

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "platform/base/format.hpp"
#include "tests/fuzz/targets/fuzz_target.hpp"
#include "tests/support/files.hpp"

extern "C" std::size_t LLVMFuzzerMutate(char* data, std::size_t size, std::size_t maxSize);

namespace {

/// A file that grows beyond this ends the process, as a finding.
constexpr rlimit MaxFileSize = {256 << 20, 256 << 20};

std::unique_ptr<test::TFuzzTarget> Target;

std::string ChangeBlindly(std::string bytes, std::size_t maxSize) {
    const std::size_t size = std::min(bytes.size(), maxSize);
    bytes.resize(maxSize);
    bytes.resize(LLVMFuzzerMutate(bytes.data(), size, maxSize));
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(const int* argc, char*** argv) {
    const std::span<char*> arguments(*argv, *argc);
    for (const test::TNamedFuzzTarget& target : test::FuzzTargets) {
        if (arguments.size() > 2 && arguments[1] == std::string("--") + target.Name) Target = target.Make();
    }
    // The targets work in a folder of their own.
    if (!Target || !std::filesystem::path(arguments.back()).is_absolute()) {
        std::fputs("usage: kes-fuzz --{sql|database|decompress} [OPTION...] ABSOLUTE-PATH\n", stderr);
        std::exit(2);
    }
    if (const std::filesystem::path folder = arguments.back(); std::filesystem::is_directory(folder)) {
        int number = 0;
        for (const std::string& seed : Target->Seeds()) {
            test::PutFile(folder / platform::Format("seed-%d", ++number), seed);
        }
    }
    setrlimit(RLIMIT_FSIZE, &MaxFileSize);
    return 0;
}

extern "C" std::size_t LLVMFuzzerCustomMutator(char* data, std::size_t size, std::size_t maxSize, unsigned seed) {
    test::TMutator mutator(seed, ChangeBlindly);
    return Target->Mutate({data, size}, mutator).copy(data, maxSize);
}

extern "C" int LLVMFuzzerTestOneInput(const char* data, std::size_t size) {
    Target->Run({data, size});
    return 0;
}
