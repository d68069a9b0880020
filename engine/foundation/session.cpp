#include "engine/foundation/session.hpp"

#include <algorithm>

namespace kes {

namespace {

auto HasObjectID(TObjectID id) {
    return [id](const TKESSessionNamedObjectSequenceValue& object) { return object.ObjectID == id; };
}

}  // namespace

void TKESBaseSession::SetObject(TKESSessionNamedObjectSequenceValue value) {
    const auto found = std::find_if(FNamedObjects.begin(), FNamedObjects.end(), HasObjectID(value.ObjectID));
    if (found == FNamedObjects.end()) {
        FNamedObjects.push_back(value);
    } else {
        *found = value;
    }
}

const TKESSessionNamedObjectSequenceValue* TKESBaseSession::GetObjectByID(TObjectID id) const {
    const auto found = std::find_if(FNamedObjects.begin(), FNamedObjects.end(), HasObjectID(id));
    return found == FNamedObjects.end() ? nullptr : &*found;
}

void TKESBaseSession::DeleteObject(TObjectID id) {
    std::erase_if(FNamedObjects, HasObjectID(id));
}

}  // namespace kes
