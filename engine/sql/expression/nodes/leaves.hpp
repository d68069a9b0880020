#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/sql/expression/nodes/node.hpp"
#include "engine/sql/expression/statement_context.hpp"

namespace kes {

/// A literal or a parameter.
class TKESExprNodeConst : public TKESExprNode {
public:
    explicit TKESExprNodeConst(const TKESVariant& value) { FValue = value; }

    const TKESVariant& GetDataValue() override { return FValue; }
    TKESAdvancedFieldType GetDataType() const override { return BaseFieldTypeToAdvancedFieldType(FValue.DataType()); }
    int GetDataSize() override;
};

/// MIMETOBIN: the bytes of a base-64 text. As a value they are an ANSI text, which holds no zero, so bytes with a zero
/// among them are no value; they can only be stored whole, through Bytes, in a large object or a column of bytes.
class TKESExprNodeBlob : public TKESExprNode {
public:
    explicit TKESExprNodeBlob(std::string_view base64);

    /// Raises 30510 when a byte is zero.
    const TKESVariant& GetDataValue() override;
    bool IsNull() override { return FBytes.empty(); }
    TKESAdvancedFieldType GetDataType() const override { return aftString; }
    int GetDataSize() override { return static_cast<int>(FBytes.size()); }
    /// The decoded bytes, zeros and all.
    platform::TBytes Bytes() const { return FBytes; }

private:
    platform::TByteVector FBytes;
};

/// A column of this query or of the outer one.
class TKESExprNodeField : public TKESExprNode {
public:
    explicit TKESExprNodeField(TKESColumnName name) : FName(std::move(name)) {}

    const TKESColumnName& Name() const { return FName; }
    /// Only after Bind.
    const TKESColumn& Column() const { return *LColumn; }

    void Bind(TKESScope& scope, TKESColumnUse use) override { LColumn = &scope.Resolve(FName, use); }
    const TKESVariant& GetDataValue() override { return LColumn->Value(); }
    bool IsNull() override { return LColumn->IsNull(); }
    TKESAdvancedFieldType GetDataType() const override { return LColumn->FieldType(); }
    int GetDataSize() override { return LColumn->FieldSize(); }

private:
    TKESColumnName FName;
    TKESColumn* LColumn = nullptr;
};

/// ROWNUM, which counts its own evaluations from 1.
class TKESExprNodeRowNum : public TKESExprNode {
public:
    TKESExprNodeRowNum() : TKESExprNode(doROWNUM) {}

    bool IsRepeatable() const override { return false; }
    const TKESVariant& GetDataValue() override;
    TKESAdvancedFieldType GetDataType() const override { return aftInteger; }

private:
    std::uint32_t FRowNumValue = 0;
};

/// LASTAUTOINC. The context must live until Bind, which opens the table.
class TKESExprNodeLastAutoinc : public TKESExprNode {
public:
    TKESExprNodeLastAutoinc(TKESStatementContext& context, TKESColumnName name, bool inMemory)
        : TKESExprNode(doLASTAUTOINC), LContext(context), FName(std::move(name)), FInMemory(inMemory) {}

    bool IsRepeatable() const override { return false; }
    void Bind(TKESScope&, TKESColumnUse) override { FColumn = LContext.OpenLastAutoinc(FName, FInMemory); }
    const TKESVariant& GetDataValue() override { return FColumn->Value(); }
    TKESAdvancedFieldType GetDataType() const override { return FColumn->FieldType(); }

private:
    TKESStatementContext& LContext;
    TKESColumnName FName;
    bool FInMemory;
    std::unique_ptr<TKESColumn> FColumn;
};

/// The value of `node` when it is a literal or a parameter, else null.
const TKESVariant* ConstantOf(TKESExprNode& node);
/// Whether `node` is a minus before a constant number that is not negative, which cannot fail to evaluate.
bool IsNegatedConstant(TKESExprNode& node);

}  // namespace kes
