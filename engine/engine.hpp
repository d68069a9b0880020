#pragma once

#include <memory>

#include "engine/components/database.hpp"
#include "engine/components/engine_error.hpp"
#include "engine/components/query.hpp"
#include "engine/components/session.hpp"
#include "engine/components/table.hpp"
#include "engine/components/user_interface.hpp"
#include "engine/components/version.hpp"
#include "engine/foundation/exception.hpp"

// The one header that a program includes; docs/engine.md shows how to use it.

namespace kes {

/// The running engine. Make one, and only one at a time, before any component. Destroying it closes every database
/// that is still open and forgets the tables of "MEMORY".
class TKESEngine {
public:
    TKESEngine();
    TKESEngine(const TKESEngine&) = delete;
    TKESEngine& operator=(const TKESEngine&) = delete;
    ~TKESEngine();

private:
    std::unique_ptr<TKESExpressionParser> FExpressionParser;
    std::unique_ptr<TKESSessionList> FSessions;
};

}  // namespace kes
