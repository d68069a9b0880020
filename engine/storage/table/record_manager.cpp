#include "engine/storage/table/record_manager.hpp"

namespace kes {

TKESGetRecordResult TKESBaseRecordManager::ReadRun(TSessionID sessionID, TKESNavigationInfo info, TKESRecordRun& run) {
    run.RecordIDs.clear();
    if (run.Records.size() < static_cast<std::size_t>(RecordBufferSize())) run.Records.resize(RecordBufferSize());
    info.GetRecordMode = grmNext;
    info.RecordBuffer = platform::TMutableBytes(run.Records).first(RecordBufferSize());
    GetRecordBuffer(sessionID, info);
    if (info.GetRecordResult == grrOK) run.RecordIDs.push_back(info.RecordID);
    return info.GetRecordResult;
}

}  // namespace kes
