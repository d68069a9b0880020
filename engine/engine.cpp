#include "engine/engine.hpp"

#include "engine/storage/table/database_data_list.hpp"

namespace kes {

TKESEngine::TKESEngine() : FSessions(std::make_unique<TKESSessionList>()) {}

TKESEngine::~TKESEngine() {
    FSessions.reset();
    DatabaseDataList().Clear();
}

}  // namespace kes
