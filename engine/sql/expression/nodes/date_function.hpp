#pragma once

#include <cstdint>
#include <string_view>

#include "engine/foundation/values/date_formater.hpp"
#include "engine/sql/expression/nodes/node.hpp"

namespace kes {

/// doSYSDATE, doCURRENT_DATE or doCURRENT_TIME, which read the clock at every evaluation.
class TKESExprNodeCurrentMoment : public TKESExprNode {
public:
    using TKESExprNode::TKESExprNode;

    bool IsRepeatable() const override { return false; }
    const TKESVariant& GetDataValue() override;
    TKESAdvancedFieldType GetDataType() const override;
};

/// doTODATE or doTOSTRING with its mask. NULL stays NULL.
class TKESExprNodeDateFunction : public TKESExprNode {
public:
    TKESExprNodeDateFunction(TKESDataOperator function, TKESExprNodePtr argument, std::string_view mask)
        : TKESExprNode(function, {std::move(argument)}), FDateFormater(mask), FMaskType(FDateFormater.GetDataType()) {}

    const TKESVariant& GetDataValue() override;
    TKESAdvancedFieldType GetDataType() const override { return FOperator == doTODATE ? FMaskType : aftString; }
    int GetDataSize() override { return FOperator == doTODATE ? 0 : FDateFormater.GetStringMaxSize(); }

private:
    void StoreMoment(platform::TDateTime moment);

    const TDateFormater FDateFormater;
    const TKESAdvancedFieldType FMaskType;
};

enum TKESDateTimeExtractField : std::uint8_t { dtefYear, dtefMonth, dtefDay, dtefHour, dtefMinute, dtefSecond };

/// EXTRACT. NULL stays NULL.
class TKESExprNodeExtract : public TKESExprNode {
public:
    TKESExprNodeExtract(TKESDateTimeExtractField field, TKESExprNodePtr source)
        : TKESExprNode(doEXTRACT, {std::move(source)}), FField(field) {}

    const TKESVariant& GetDataValue() override;
    TKESAdvancedFieldType GetDataType() const override { return aftWord; }

private:
    const TKESDateTimeExtractField FField;
};

}  // namespace kes
