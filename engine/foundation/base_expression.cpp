#include "engine/foundation/base_expression.hpp"

#include "engine/foundation/exception.hpp"
#include "engine/foundation/values/variant.hpp"

namespace kes {

namespace {

TKESExpressionParser* ParserInUse = nullptr;

}  // namespace

void SetExpressionParser(TKESExpressionParser* parser) {
    ParserInUse = parser;
}

TKESExpressionParser& ExpressionParser() {
    if (!ParserInUse) throw EKESException(20007, "Database Engine is not initialized");
    return *ParserInUse;
}

std::unique_ptr<TKESBaseExpression> PrepareDefaultValueExpr(const TKESVariant& defaultValue) {
    if (defaultValue.IsNull() || !defaultValue.IsStringDataType()) return nullptr;
    return ExpressionParser().ParseForDefaultValueExpression(defaultValue);
}

}  // namespace kes
