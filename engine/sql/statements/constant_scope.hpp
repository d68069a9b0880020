#pragma once

#include "engine/foundation/exception.hpp"
#include "engine/sql/expression/expression.hpp"

namespace kes {

/// The scope of an expression that has no row, as in VALUES or DEFAULT.
class TKESConstantScope final : public TKESScope {
public:
    TKESColumn& Resolve(const TKESColumnName&, TKESColumnUse) override {
        throw EKESException(30196, "Dataset and AO not assigned");
    }
};

/// Binds such an expression and returns it.
inline TKESExpression& BindConstant(TKESExpression& expression) {
    TKESConstantScope scope;
    expression.Bind(scope);
    return expression;
}

}  // namespace kes
