#pragma once

#include <vector>

#include "platform/base/exception.hpp"
#include "suite/programs.hpp"

namespace test {

/// Stands in for zorvan::StartProgram; give it to a form as std::ref(starter).
struct TFakeStarter {
    void operator()(zorvan::TProgram program) {
        if (Fails) throw platform::EException("cannot start");
        Started.push_back(program);
    }

    std::vector<zorvan::TProgram> Started;
    bool Fails = false;
};

}  // namespace test
