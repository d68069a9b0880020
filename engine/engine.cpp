#include "engine/engine.hpp"

#include "engine/sql/expression/record_expression_parser.hpp"
#include "engine/sql/statements/processor.hpp"
#include "engine/storage/table/database_data_list.hpp"

namespace kes {

TKESEngine::TKESEngine()
    : FExpressionParser(std::make_unique<TKESRecordExpressionParser>()),
      FSessions(std::make_unique<TKESSessionList>()) {
    SetExpressionParser(FExpressionParser.get());
    SetSQLProcessorFactory([](TKESQuery& query) -> std::unique_ptr<TKESBaseSQLProcessor> {
        return std::make_unique<TKESSQLProcessor>(query);
    });
}

TKESEngine::~TKESEngine() {
    FSessions.reset();
    DatabaseDataList().Clear();
    SetSQLProcessorFactory(nullptr);
    SetExpressionParser(nullptr);
}

}  // namespace kes
