#pragma once

#include <optional>

#include "engine/sql/expression/nodes/node.hpp"
#include "engine/sql/expression/nodes/text_reader.hpp"

namespace kes {

/// value LIKE pattern. A NULL value is matched as the empty text; a NULL pattern gives unknown. Raises 30120 when
/// neither is a text.
class TKESExprNodeLike : public TKESExprNodeCondition {
public:
    TKESExprNodeLike(TKESExprNodePtr value, TKESExprNodePtr pattern, bool caseInsensitive,
                     std::optional<char16_t> escapeChar);

    TKESTruth Test() override;

private:
    const bool FCaseInsensitive;
    const std::optional<char16_t> FWideEscapeChar;
    const std::optional<char> FAnsiEscapeChar;
    TKESTextReader FText;
    TKESTextReader FPattern;
};

}  // namespace kes
