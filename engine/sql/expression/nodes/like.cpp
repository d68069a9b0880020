#include "engine/sql/expression/nodes/like.hpp"

#include "engine/foundation/exception.hpp"
#include "engine/foundation/values/like.hpp"

namespace kes {

TKESExprNodeLike::TKESExprNodeLike(TKESExprNodePtr value, TKESExprNodePtr pattern, bool caseInsensitive,
                                   std::optional<char16_t> escapeChar)
    : TKESExprNodeCondition(doLIKE, {std::move(value), std::move(pattern)}),
      FCaseInsensitive(caseInsensitive),
      FWideEscapeChar(escapeChar),
      FAnsiEscapeChar(escapeChar ? platform::WideCharToAnsi(*escapeChar) : std::nullopt) {}

TKESTruth TKESExprNodeLike::Test() {
    const TKESVariant& pattern = Child(1).GetDataValue();
    if (pattern.IsNull()) return TKESTruth::Unknown;
    const TKESVariant& value = Child(0).GetDataValue();

    const TKESBaseFieldType type =
        GetCompatibleBaseFieldType(value.IsNull() ? pattern.DataType() : value.DataType(), pattern.DataType());
    if (!IsStringFieldType(type)) throw EKESException(30120, "Not string argument in function '%s'", "LIKE");
    if (IsWideStringFieldType(type)) {
        return TruthOf(
            MatchLikePatternWide(FText.Wide(value), FPattern.Wide(pattern), FCaseInsensitive, FWideEscapeChar));
    }
    return TruthOf(MatchLikePatternAnsi(FText.Ansi(value), FPattern.Ansi(pattern), FCaseInsensitive, FAnsiEscapeChar));
}

}  // namespace kes
