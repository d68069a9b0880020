#include "engine/components/engine_error.hpp"

#include "platform/base/format.hpp"

namespace kes {
namespace {

/// The text, and what the engine said of the cause when it said anything.
std::string WithCause(std::string text, const std::string& cause) {
    return cause.empty() ? text : text + " - " + cause;
}

std::string TextOf(TKESRecordError code, const std::string& cause) {
    using enum TKESRecordError;
    switch (code) {
        case InsertFailed: return WithCause("Error adding record", cause);
        case UpdateFailed: return WithCause("Error updating record", cause);
        case DeleteFailed: return WithCause("Error deleting record", cause);
        case UpdateRecordModified: return "Error updating record - record was modified by other process";
        case DeleteRecordModified: return "Error deleting record - record was modified by other process";
        case UpdateRecordDeleted: return "Error updating record - record was deleted by other process";
        case DeleteRecordDeleted: return "Error deleting record - record was deleted by other process";
        case ConstraintViolated: return cause;
        case UpdateOnTemporaryTable: return "Cannot update record in temporary mode";
        case DeleteOnTemporaryTable: return "Cannot delete record in temporary mode";
        case CancelOnTemporaryTable: return "Cannot cancel operation in temporary mode";
        case RecordLocked: return "Record is locked";
        case TableLocked: return "Table is locked";
        default: return {};
    }
}

}  // namespace

EKESEngineError::EKESEngineError(TKESRecordError errorCode, const std::string& cause)
    : EDatabaseError(platform::Format("Kestrion Engine Error # %d %s", errorCode, TextOf(errorCode, cause))),
      FErrorCode(errorCode),
      FErrorMessage(TextOf(errorCode, cause)) {}

}  // namespace kes
