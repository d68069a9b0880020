#pragma once

#include <deque>
#include <vector>

#include "engine/sql/operators/operator_types.hpp"
#include "engine/sql/operators/row_buffer.hpp"

namespace kes {

/// A column of each side of a join that must be equal. NULL equals nothing.
struct TKESJoinKey {
    TKESFieldLink* Left = nullptr;
    TKESFieldLink* Right = nullptr;
};

/// A sort-merge join. Each row of the outer side meets the run of inner rows that have its keys, which without keys
/// are all of them. The outer side is the one whose rows an outer join keeps, and else the smaller one.
///
/// So the rows come in the order of the keys, then of the outer side, then of the inner side. Only a cross join leaves
/// the left side outside and in its own order, even when it has keys.
class TKESAOJoin final : public TKESAO {
public:
    /// `joinCondition`, which may be empty, is what else partners must satisfy. Raises 10328 for keys that cannot be
    /// compared and 20295 for large objects as keys.
    TKESAOJoin(std::unique_ptr<TKESAO> left, std::unique_ptr<TKESAO> right, TKESJoinType joinType,
               const std::vector<TKESJoinKey>& keys, TKESExpression joinCondition);

    void Execute() override;

private:
    /// An input and its rows. Both sides sort in the type in which they are compared.
    class TSide {
    public:
        TSide(std::unique_ptr<TKESAO> input, const std::vector<TKESJoinKey>& keys, TKESFieldLink* TKESJoinKey::*side);

        const TKESFieldLinks& FieldLinks() const { return FInput->FieldLinks(); }
        /// Reads the input anew.
        TKESRowBuffer& Fill();

    private:
        struct TConvertedKey {
            TConvertedKey(const TKESJoinKey& key, TKESFieldLink& source, TKESBaseFieldType type);
            void Convert();

            TKESJoinKey Key;
            TKESFieldLink& Source;
            TKESFieldLink Converted;
        };

        TKESSortKeys MakeSortKeys(const std::vector<TKESJoinKey>& keys, TKESFieldLink* TKESJoinKey::*side);

        std::unique_ptr<TKESAO> FInput;
        std::deque<TConvertedKey> FConvertedKeys;
        TKESRowBuffer FRows;
    };

    bool InternalNext() override;
    void MoveToOuterRow(std::size_t position);
    std::size_t FindRunBegin() const;
    bool NextPair();
    bool NextInnerRowAlone();

    TKESJoinType FJoinType;
    TSide FLeft;
    TSide FRight;
    TKESExpression FJoinCondition;

    TKESRowBuffer* LOuter = nullptr;
    TKESRowBuffer* LInner = nullptr;
    std::size_t FOuterPosition = 0;
    bool FHasPartner = false;
    /// The inner rows with the keys of the outer row, and the next of them to try.
    std::size_t FRunBegin = 0;
    std::size_t FRunEnd = 0;
    std::size_t FInnerPosition = 0;
    /// For a full join: which inner rows have had a partner, and how many have been dealt with.
    std::vector<bool> FInnerHasPartner;
    std::size_t FInnerRowsSettled = 0;
};

}  // namespace kes
