#include "engine/components/base_sql_processor.hpp"

#include "engine/foundation/exception.hpp"

namespace kes {
namespace {

constinit TKESSQLProcessorFactory Factory = nullptr;

}  // namespace

void SetSQLProcessorFactory(TKESSQLProcessorFactory factory) {
    Factory = factory;
}

std::unique_ptr<TKESBaseSQLProcessor> CreateSQLProcessor(TKESQuery& query) {
    if (!Factory) throw EKESException(20007, "Database Engine is not initialized");
    return Factory(query);
}

}  // namespace kes
