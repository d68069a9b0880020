#pragma once

#include <string>

#include "engine/sql/expression/nodes/node.hpp"
#include "engine/sql/expression/nodes/text_reader.hpp"

namespace kes {

/// doCONCAT and the functions doUPPER to doSUBSTRING. An argument that is no text is read as its ANSI text, and NULL as
/// the empty one; a wide text stays wide.
class TKESExprNodeStringFunction : public TKESExprNode {
public:
    using TKESExprNode::TKESExprNode;

    const TKESVariant& GetDataValue() override;
    TKESAdvancedFieldType GetDataType() const override;
    int GetDataSize() override;

private:
    void Concatenate(const TKESVariant& first);
    void MapCase(const TKESVariant& text);
    void Trim(const TKESVariant& text);
    void Substring(const TKESVariant& text);
    /// From 1, or 0 when it is not there.
    int PositionInSecond(const TKESVariant& part);

    TKESTextReader FFirst;
    TKESTextReader FOther;
    platform::TAnsiString FAnsiResult;
    std::u16string FWideResult;
};

}  // namespace kes
