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

/// Values of the two sides of a cross join that must be equal, each computed from the row of its side. They only find
/// the partners sooner, so they must be integer sums, which cannot fail, and the condition that tests them must stay.
struct TKESComputedJoinKey {
    TKESExpression Left;
    TKESExpression Right;
};

/// A sort-merge join. Each row of the outer side meets the run of inner rows that have its keys, which without keys
/// are all of them. The outer side is the one whose rows an outer join keeps, and else the smaller one.
///
/// So the rows come in the order of the keys, then of the outer side, then of the inner side. Only a cross join leaves
/// the left side outside and in its own order, even when it has keys.
class TKESAOJoin final : public TKESAO {
public:
    /// `joinCondition`, which may be empty, is what else partners must satisfy. Raises 10328 for keys that cannot be
    /// compared and 20295 for large objects as keys. Only a cross join takes `computedKeys`, which leave its order.
    TKESAOJoin(std::unique_ptr<TKESAO> left, std::unique_ptr<TKESAO> right, TKESJoinType joinType,
               const std::vector<TKESJoinKey>& keys, TKESExpression joinCondition,
               std::vector<TKESComputedJoinKey> computedKeys = {});

    void Execute() override;

private:
    /// The value of a computed key for the current row of its side.
    struct TComputedValue {
        explicit TComputedValue(TKESExpression value);
        void Compute() { Link.Assign(Value.GetValue()); }

        TKESExpression Value;
        TKESFieldLink Link;
    };

    /// An input and its rows. Both sides sort in the type in which they are compared.
    class TSide {
    public:
        /// `computedValues` are this side's.
        TSide(std::unique_ptr<TKESAO> input, const std::vector<TKESJoinKey>& keys, TKESFieldLink* TKESJoinKey::*side,
              std::vector<TComputedValue*> computedValues);

        const TKESFieldLinks& FieldLinks() const { return FInput->FieldLinks(); }
        /// Reads the input anew, and sorts its rows by the keys if `sorted`.
        TKESRowBuffer& Fill(bool sorted);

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
        std::vector<TComputedValue*> LComputedValues;
        std::deque<TConvertedKey> FConvertedKeys;
        TKESRowBuffer FRows;
    };

    static std::deque<TComputedValue> ComputedValuesOf(std::vector<TKESComputedJoinKey> keys);
    /// `keys` and then the computed ones.
    std::vector<TKESJoinKey> AllKeys(const std::vector<TKESJoinKey>& keys);
    /// The computed values of one side.
    std::vector<TComputedValue*> ComputedValues(TKESFieldLink* TKESJoinKey::*side);

    bool InternalNext() override;
    void MoveToOuterRow(std::size_t position);
    std::size_t FindRunBegin() const;
    bool NextPair();
    bool NextInnerRowAlone();

    TKESJoinType FJoinType;
    /// The left and then the right value of each computed key.
    std::deque<TComputedValue> FComputedValues;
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
