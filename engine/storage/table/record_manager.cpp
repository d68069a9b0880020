#include "engine/storage/table/record_manager.hpp"

namespace kes {

TKESGetRecordResult TKESBaseRecordManager::ReadRun(TSessionID sessionID, TKESNavigationInfo info, TKESRecordRun& run) {
    BeginRun(run);
    info.GetRecordMode = grmNext;
    info.RecordBuffer = run.RecordsForWriting(0, 1);
    GetRecordBuffer(sessionID, info);
    if (info.GetRecordResult != grrOK) return info.GetRecordResult;
    run.Keep(info.RecordID);
    ExtendRun(sessionID, run);
    return grrOK;
}

}  // namespace kes
