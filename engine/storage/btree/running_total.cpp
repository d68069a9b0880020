#include "engine/storage/btree/running_total.hpp"

namespace kes {

std::int64_t TKESRunningTotal::RecordsBeforeLeaf(const TKESBTree& tree, std::uint64_t outdatedAt,
                                                 const TKESKeyPath& position) {
    if (!Start(tree, outdatedAt)) return 0;
    const TKESSide side = position.Compare(FLeaf->Position) < 0 ? TKESSide::Left : TKESSide::Right;
    while (FLeaf->Position.Leaf().PageNo != position.Leaf().PageNo) {
        if (!Step(tree, side)) tree.GetLeaf(position).RaiseDamaged();
    }
    return FLeaf->RecordsBefore;
}

std::optional<TKESRunningTotal::TLeaf> TKESRunningTotal::FindLeaf(const TKESBTree& tree, std::uint64_t outdatedAt,
                                                                  std::int64_t recordsBefore) {
    if (!Start(tree, outdatedAt)) return std::nullopt;
    while (recordsBefore < FLeaf->RecordsBefore) {
        if (!Step(tree, TKESSide::Left)) return std::nullopt;
    }
    while (recordsBefore >= FLeaf->RecordsBefore + FWeight(tree.GetLeaf(FLeaf->Position))) {
        if (!Step(tree, TKESSide::Right)) return std::nullopt;
    }
    return FLeaf;
}

void TKESRunningTotal::ForgetUnlessAt(TPageNo leafPageNo) {
    if (!FLeaf || FLeaf->Position.Leaf().PageNo != leafPageNo) return Forget();
    FLeaf->Position.Leaf().EntryNo = 0;
}

bool TKESRunningTotal::Start(const TKESBTree& tree, std::uint64_t outdatedAt) {
    if (FLeaf && FSessionID == tree.SessionID() && FOutdatedAt == outdatedAt) return true;
    Forget();
    TLeaf first;
    if (!tree.GotoEnd(TKESSide::Left, first.Position)) return false;
    FLeaf = first;
    FSessionID = tree.SessionID();
    FOutdatedAt = outdatedAt;
    return true;
}

bool TKESRunningTotal::Step(const TKESBTree& tree, TKESSide side) {
    TLeaf next = *FLeaf;
    if (!tree.GotoNeighbourLeaf(side, next.Position)) return false;
    if (side == TKESSide::Left) {
        next.RecordsBefore -= FWeight(tree.GetLeaf(next.Position));
    } else {
        next.RecordsBefore += FWeight(tree.GetLeaf(FLeaf->Position));
    }
    FLeaf = next;
    return true;
}

}  // namespace kes
